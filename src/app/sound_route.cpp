/*
 * Each song passes through Open, where Pick settles the device: the port is opened at its first
 * use and kept between songs, otherwise the synth plays. The later sequencer calls go to active_
 * until the next Open. Choose only records a name for Pick to compare. SetVolume always sets the
 * synth, and marks the level as due for Open when the port is not the active device.
 */
#include "app/sound_route.h"

namespace lyran {

SoundRoute::SoundRoute(FluidSequencer& synth, std::string chosen, Poster post,
                       std::function<void(const std::string&)> tell, MidiPortSystem ports)
    : synth_(synth), chosen_(std::move(chosen)), post_(std::move(post)), tell_(std::move(tell)), ports_(std::move(ports)) {
  synth_.SetNoticeHandler([this] { DeliverNotice(); });
}

// The handler holds this, and the synth is only referenced here, so it is taken off before the
// route goes.
SoundRoute::~SoundRoute() { synth_.SetNoticeHandler({}); }

void SoundRoute::Open() {
  // Pick comes first: it may destroy the old port, and then clears active_, so that the next line
  // never compares or closes a dead device.
  SequencerDevice& next = Pick();
  if (active_ && active_ != &next) active_->Close();
  active_ = &next;
  if (active_ == port_.get() && portVolumeDue_) {
    // The port takes the low 16 bits: 0x8000C000 sends 0xC000.
    port_->SetMasterVolume(uint16_t(volume_ & 0xFFFF));
    portVolumeDue_ = false;
  }
  active_->SetFileName(fileName_);
  active_->Open();
}

void SoundRoute::RequestNotice() {
  if (active_) active_->RequestNotice();
}

void SoundRoute::Close() {
  if (active_) active_->Close();
}

const SmfFacts* SoundRoute::OpenFile() const {
  if (!active_ || active_->Mode() == DeviceMode::NotOpen) return nullptr;
  return active_ == port_.get() ? &port_->OpenFile() : &synth_.OpenFile();
}

SequencerDevice& SoundRoute::Active() {
  if (!active_) throw NotOpenError();
  return *active_;
}

SequencerDevice& SoundRoute::Pick() {
  if (port_ && port_->PortName() != chosen_) LetPortGo();  // another choice
  if (chosen_.empty() || refused_) return synth_;
  std::string why;
  if (port_) {
    if (port_->PortAlive()) return *port_;
    why = "ＭＩＤＩポート「" + chosen_ + "」がなくなりました";
    LetPortGo();
  } else {
    try {
      port_ = std::make_unique<MidiPortSequencer>(ports_.open(chosen_), post_);
      port_->SetNoticeHandler([this] { DeliverNotice(); });
      return *port_;
    } catch (const DeviceError& e) {
      why = e.what();
    }
  }
  // Later songs go straight to the synth until Choose clears this; told_ is never cleared.
  refused_ = true;
  if (!told_) {
    told_ = true;
    tell_(why + "\n内蔵シンセで演奏します。");
  }
  return synth_;
}

void SoundRoute::LetPortGo() {
  if (!port_) return;
  if (active_ == port_.get()) {
    port_->Close();
    active_ = nullptr;
  }
  port_.reset();
}

int SoundRoute::NumDevs() { return synthVolume_.NumDevs() > 0 || !chosen_.empty() ? 1 : 0; }

bool SoundRoute::GetVolume(unsigned id, uint32_t& volume) {
  if (id != 0 || NumDevs() == 0) return false;
  // Before the first SetVolume the synth's own level is reported, and volume_ only if it gives
  // none.
  if (volumeSet_ || !synthVolume_.GetVolume(0, volume)) volume = volume_;
  return true;
}

bool SoundRoute::SetVolume(unsigned id, uint32_t volume) {
  if (id != 0 || NumDevs() == 0) return false;
  volume_ = volume;
  volumeSet_ = true;
  synthVolume_.SetVolume(0, volume);
  if (port_ && active_ == port_.get()) {
    port_->SetMasterVolume(uint16_t(volume & 0xFFFF));
    portVolumeDue_ = false;
  } else {
    portVolumeDue_ = true;
  }
  return true;
}

MidiOutputPorts SoundRoute::Ports() {
  MidiPortList found = ports_.list();
  MidiOutputPorts ports;
  for (MidiPortChoice& p : found.ports) ports.ports.push_back({std::move(p.name), std::move(p.label)});
  ports.problems = std::move(found.problems);
  return ports;
}

void SoundRoute::Choose(const std::string& name) {
  if (name == chosen_ && !refused_) return;
  chosen_ = name;
  refused_ = false;
}

std::string SoundRoute::Playing() const { return port_ && active_ == port_.get() ? port_->PortName() : std::string(); }

}  // namespace lyran
