#include "app/pending_devices.h"

#include <QMetaObject>

#include "app/sound_route.h"
#include "platform/fluid_sequencer.h"

namespace lyran {

// Before the device is made nothing can be open: Play, Pause and Stop fail as they do
// on a device with no file, Close and RequestNotice do nothing.
class PendingDevices::PendingSequencer final : public SequencerDevice {
 public:
  explicit PendingSequencer(PendingDevices& devices) : devices_(devices) {}

  // The made device's notices are this device's.
  void Attach(SoundRoute& device) {
    device.SetNoticeHandler([this] { DeliverNotice(); });
  }

  void SetFileName(const std::string& cp932Path) override { fileName_ = cp932Path; }
  std::string FileName() const override { return fileName_; }
  // The transport opens files only once the devices are ready; an Open before that
  // would wait for the SoundFont's load, without running the event loop.
  void Open() override {
    devices_.Make();
    Device().SetFileName(fileName_);
    Device().Open();
  }
  void Play() override { Device().Play(); }
  void RequestNotice() override {
    if (Made()) Device().RequestNotice();
  }
  void Pause() override { Device().Pause(); }
  void Stop() override { Device().Stop(); }
  void Close() override {
    if (Made()) Device().Close();
  }
  DeviceMode Mode() const override { return Made() ? devices_.Route()->Mode() : DeviceMode::NotOpen; }

 private:
  bool Made() const { return devices_.Made() != nullptr; }
  SequencerDevice& Device() {
    if (!Made()) throw NotOpenError();
    return *devices_.Route();
  }

  PendingDevices& devices_;
  std::string fileName_;
};

// The volume is the made synth's: asking for it makes the devices.
class PendingDevices::PendingVolume final : public VolumeDevice {
 public:
  explicit PendingVolume(PendingDevices& devices) : devices_(devices) {}
  int NumDevs() override { return Device().NumDevs(); }
  bool GetVolume(unsigned id, uint32_t& volume) override { return Device().GetVolume(id, volume); }
  bool SetVolume(unsigned id, uint32_t volume) override { return Device().SetVolume(id, volume); }

 private:
  VolumeDevice& Device() {
    devices_.Make();
    return *devices_.devices_.route;
  }
  PendingDevices& devices_;
};

// The sound source is the made synth's: asking what it plays makes the devices and, while
// their SoundFont still loads, waits for it without running the event loop; the made
// device's outcomes are this one's.
class PendingDevices::PendingSound final : public SoundSource {
 public:
  explicit PendingSound(PendingDevices& devices) : devices_(devices) {}

  void Attach(FluidSequencer& device) {
    device.SetSoundFontHandler([this](const SoundFontOutcome& outcome) { DeliverOutcome(outcome); });
  }

  SoundFontFacts CurrentSoundFont() override {
    devices_.Make();
    return devices_.Made()->CurrentSoundFont();
  }
  std::optional<std::string> NextSoundFont() const override {
    return devices_.Made() ? devices_.Made()->NextSoundFont() : std::nullopt;
  }
  void SwitchSoundFont(const std::string& cp932Path) override {
    devices_.Make();
    devices_.Made()->SwitchSoundFont(cp932Path);
  }
  void SetEffects(bool on) override {
    devices_.Make();
    devices_.Made()->SetEffects(on);
  }

 private:
  PendingDevices& devices_;
};

// The MIDI output is the made route's: asking for it makes the devices.
class PendingDevices::PendingOutputs final : public MidiOutputChoice {
 public:
  explicit PendingOutputs(PendingDevices& devices) : devices_(devices) {}
  MidiOutputPorts Ports() override { return Route().Ports(); }
  std::string Chosen() const override { return devices_.Route() ? devices_.Route()->Chosen() : std::string(); }
  void Choose(const std::string& name) override { Route().Choose(name); }
  std::string Playing() const override { return devices_.Route() ? devices_.Route()->Playing() : std::string(); }

 private:
  SoundRoute& Route() {
    devices_.Make();
    return *devices_.Route();
  }
  PendingDevices& devices_;
};

PendingDevices::PendingDevices(std::string cp932ProgramDir)
    : programDir_(std::move(cp932ProgramDir)),
      sequencer_(std::make_unique<PendingSequencer>(*this)),
      volume_(std::make_unique<PendingVolume>(*this)),
      sound_(std::make_unique<PendingSound>(*this)),
      outputs_(std::make_unique<PendingOutputs>(*this)) {}

PendingDevices::~PendingDevices() = default;

SequencerDevice& PendingDevices::Sequencer() { return *sequencer_; }

VolumeDevice& PendingDevices::Volume() { return *volume_; }

SoundSource& PendingDevices::Sound() { return *sound_; }

MidiOutputChoice& PendingDevices::Outputs() { return *outputs_; }

void PendingDevices::Make() {
  if (Made()) return;
  devices_ = MakeDevices(programDir_, [this](const std::string& text) {
    if (portMessageHandler_) portMessageHandler_(text);
  });
  sequencer_->Attach(*devices_.route);
  sound_->Attach(*devices_.sequencer);
  devices_.sequencer->SetLoadEndHandler([this] { BecomeReady(); });
  // Without FluidSynth nothing loads: the device is as ready as it will be.
  if (!devices_.sequencer->SynthExists()) {
    QMetaObject::invokeMethod(&notices_, [this] { BecomeReady(); }, Qt::QueuedConnection);
  }
}

void PendingDevices::BecomeReady() {
  if (ready_) return;
  ready_ = true;
  if (readyHandler_) readyHandler_();
}

}  // namespace lyran
