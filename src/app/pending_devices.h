// The program's devices, made when the program asks (after the bar's first paint) or at
// their first need before that: the synth, its SoundFont and its audio output cost the
// start nothing. Until they are made the sequencer is a device with nothing open. They
// are ready once their SoundFont's load has ended; the ready notice then comes on the
// UI thread, and the transport holds its commands until it has come, so that nothing
// waits for the load. UI thread only.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/devices.h"
#include "player/midi_output_choice.h"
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
  MidiOutputChoice& Outputs();
  // Shows the message of a chosen MIDI port that cannot be used (UTF-8); runs after the
  // handler whose song start found it.
  void SetPortMessageHandler(std::function<void(const std::string&)> handler) { portMessageHandler_ = std::move(handler); }

  // Makes the devices now, unless they are made.
  void Make();
  // The device made, or null before.
  FluidSequencer* Made() const { return devices_.sequencer.get(); }
  // The route the songs take, or null before the devices are made.
  SoundRoute* Route() const { return devices_.route.get(); }
  // Made, and the SoundFont's load has ended (well or not). It turns true when the ready
  // notice is handled, on the UI thread, never in between.
  bool Ready() const { return ready_; }
  // Runs once, at the ready notice, after the handler that made the devices has returned.
  void SetReadyHandler(std::function<void()> handler) { readyHandler_ = std::move(handler); }

 private:
  class PendingSequencer;
  class PendingVolume;
  class PendingSound;
  class PendingOutputs;

  void BecomeReady();

  std::string programDir_;
  Devices devices_;
  bool ready_ = false;
  std::function<void()> readyHandler_;
  std::function<void(const std::string&)> portMessageHandler_;
  QObject notices_;  // the ready notice of a device without a synth goes with it
  std::unique_ptr<PendingSequencer> sequencer_;
  std::unique_ptr<PendingVolume> volume_;
  std::unique_ptr<PendingSound> sound_;
  std::unique_ptr<PendingOutputs> outputs_;
};

}  // namespace lyran
