// The program's devices, made in one place: the embedded FluidSynth sequencer, and the
// route that plays each song through it or through the chosen MIDI port, with the volume
// of the one that plays. UI thread, once the bar has been painted (pending_devices.h);
// nothing slow happens here (the SoundFont loads on its own thread, a port opens at the
// first song).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "player/sequencer_device.h"
#include "player/volume_device.h"

namespace lyran {

class FluidSequencer;
class SoundRoute;

struct Devices {
  std::unique_ptr<FluidSequencer> sequencer;
  // Declared after the synth, so that it goes first: it closes the port it holds.
  std::unique_ptr<SoundRoute> route;
  Devices();
  ~Devices();
  Devices(Devices&&) noexcept;
  Devices& operator=(Devices&&) noexcept;
};

// Devices configured from the environment and the sound source settings of
// programDir's LYRAN95.INI (LYRAN95_SOUNDFONT, when set, wins over SNDFONT, and
// LYRAN95_MIDI_OUT over MIDIOUT); completion notices are posted to the Qt event loop. The
// WAV file of the file driver defaults to programDir + "lyran95.wav". `tell` shows the
// message of a chosen MIDI port that cannot be used (UTF-8), after the handler that
// found it.
Devices MakeDevices(const std::string& cp932ProgramDir, std::function<void(const std::string&)> tell);

}  // namespace lyran
