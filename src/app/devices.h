// The program's devices, made in one place: the embedded FluidSynth sequencer and the
// volume on its output. UI thread, once the bar has been painted (pending_devices.h);
// nothing slow happens here (the SoundFont loads on its own thread).
#pragma once

#include <memory>
#include <string>

#include "player/sequencer_device.h"
#include "player/volume_device.h"

namespace lyran {

class FluidSequencer;

struct Devices {
  std::unique_ptr<FluidSequencer> sequencer;
  std::unique_ptr<VolumeDevice> volume;
  Devices();
  ~Devices();
  Devices(Devices&&) noexcept;
  Devices& operator=(Devices&&) noexcept;
};

// Devices configured from the environment and the sound source settings of
// programDir's LYRAN95.INI (LYRAN95_SOUNDFONT, when set, wins over SNDFONT); completion
// notices are posted to the Qt event loop. The WAV file of the file driver defaults to
// programDir + "lyran95.wav".
Devices MakeDevices(const std::string& cp932ProgramDir);

}  // namespace lyran
