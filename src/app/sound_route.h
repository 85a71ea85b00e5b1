// Where the songs go: the embedded synth, or the MIDI port chosen on the sound source
// page (MIDIOUT, or LYRAN95_MIDI_OUT for one run). The choice is taken at each song's
// Open, so that it is heard from the next song on; the device that played before is
// closed first. A chosen port that cannot be opened, or that has gone away since the
// last song, leaves the songs to the embedded synth, and one message names the port, once
// in the run; a port chosen again on the page is tried again. The volume acts on the
// output that plays: the synth's gain, and on a port the Master Volume message, sent at
// each level set (a level set while the synth played goes to the port once it plays).
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/fluid_sequencer.h"
#include "platform/midi_port.h"
#include "platform/midi_port_sequencer.h"
#include "platform/synth_volume.h"
#include "player/midi_output_choice.h"
#include "player/sequencer_device.h"
#include "player/volume_device.h"

namespace lyran {

// How the route reaches the system's ports; tests put their own in its place.
struct MidiPortSystem {
  std::function<std::unique_ptr<MidiPort>(const std::string&)> open = OpenMidiPort;
  std::function<MidiPortList()> list = ListMidiPorts;
};

class SoundRoute final : public SequencerDevice, public VolumeDevice, public MidiOutputChoice {
 public:
  // `tell` shows the one message of a port that cannot be used (UTF-8).
  SoundRoute(FluidSequencer& synth, std::string chosen, Poster post, std::function<void(const std::string&)> tell,
             MidiPortSystem ports = MidiPortSystem());
  ~SoundRoute() override;

  // The sequencer.
  void SetFileName(const std::string& cp932Path) override { fileName_ = cp932Path; }
  std::string FileName() const override { return fileName_; }
  void Open() override;
  void Play() override { Active().Play(); }
  void RequestNotice() override;
  void Pause() override { Active().Pause(); }
  void Stop() override { Active().Stop(); }
  void Close() override;
  DeviceMode Mode() const override { return active_ ? active_->Mode() : DeviceMode::NotOpen; }
  // The open song's facts; null when none is open.
  const SmfFacts* OpenFile() const;

  // The volume: one device while there is something to play with.
  int NumDevs() override;
  bool GetVolume(unsigned id, uint32_t& volume) override;
  bool SetVolume(unsigned id, uint32_t volume) override;

  // The choice.
  MidiOutputPorts Ports() override;
  std::string Chosen() const override { return chosen_; }
  void Choose(const std::string& name) override;
  std::string Playing() const override;

 private:
  SequencerDevice& Active();
  // The device for the next song.
  SequencerDevice& Pick();
  void LetPortGo();

  FluidSequencer& synth_;
  SynthVolume synthVolume_{synth_};
  std::string chosen_;
  Poster post_;
  std::function<void(const std::string&)> tell_;
  MidiPortSystem ports_;
  std::string fileName_;
  std::unique_ptr<MidiPortSequencer> port_;
  SequencerDevice* active_ = nullptr;
  bool refused_ = false;      // the chosen port could not be used: the synth plays
  bool told_ = false;         // the run's one message was shown
  uint32_t volume_ = 0xFFFFFFFF;
  bool volumeSet_ = false;
  bool portVolumeDue_ = false;  // a level set that the port has not had yet
};

}  // namespace lyran
