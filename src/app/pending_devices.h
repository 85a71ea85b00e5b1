// The program's devices, made when the program asks (after the bar's first paint) or at
// their first need before that: the synth, its SoundFont and its audio output cost the
// start nothing. Until they are made the sequencer is a device with nothing open,
// and the first Open waits for the devices and their SoundFont with the event loop
// running (paints, timers and notices go on; the user's input waits). UI thread only.
#pragma once

#include <memory>
#include <string>

#include "app/devices.h"
#include "player/sequencer_device.h"
#include "player/sound_source.h"
#include "player/volume_device.h"

namespace lyran {

class PendingDevices {
 public:
  explicit PendingDevices(std::string cp932ProgramDir);
  ~PendingDevices();
  PendingDevices(const PendingDevices&) = delete;
  PendingDevices& operator=(const PendingDevices&) = delete;

  SequencerDevice& Sequencer();
  VolumeDevice& Volume();
  SoundSource& Sound();

  // Makes the devices now, unless they are made.
  void Make();
  // The device made, or null before.
  FluidSequencer* Made() const { return devices_.sequencer.get(); }
  // Makes the devices and waits until their SoundFont has loaded.
  void WaitUntilReady();

 private:
  class PendingSequencer;
  class PendingVolume;
  class PendingSound;

  std::string programDir_;
  Devices devices_;
  std::unique_ptr<PendingSequencer> sequencer_;
  std::unique_ptr<PendingVolume> volume_;
  std::unique_ptr<PendingSound> sound_;
};

}  // namespace lyran
