#include "platform/midi_port_sequencer.h"

#include <algorithm>

namespace lyran {
namespace {

using std::chrono::microseconds;
using std::chrono::steady_clock;

// The clock counts microseconds.
constexpr int kRate = 1000000;
// The events of the next 10 ms are handed over at once: the thread wakes a hundred times
// a second in a dense song, and each event still goes out at its own time.
constexpr microseconds kBatch{10000};
// Nothing to do for a long while: the thread still looks in now and then.
constexpr microseconds kLongestSleep{200000};
// What is on its way when the device goes, at most.
constexpr std::chrono::milliseconds kDrainLimit{500};

}  // namespace

std::string MasterVolumeMessage(uint16_t level) {
  const int value = level >> 2;  // 14 bits
  return {char(0xF0), char(0x7F), char(0x7F), char(0x04), char(0x01), char(value & 0x7F), char(value >> 7), char(0xF7)};
}

MidiPortSequencer::MidiPortSequencer(std::unique_ptr<MidiPort> port, Poster post)
    : port_(std::move(port)),
      lead_(port_->Lead()),
      clock_(*this, *this, {kRate, 1000}, std::move(post), [this] { DeliverNotice(); }) {}

// Nothing may stay sounding on the module when the program ends or the device goes: the
// note-offs and resets reach the port before it closes.
MidiPortSequencer::~MidiPortSequencer() {
  clock_.Retire();
  {
    auto hold = Hold();
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  port_->Drain(kDrainLimit);
}

bool MidiPortSequencer::PortAlive() {
  auto hold = Hold();
  return port_->Alive();
}

void MidiPortSequencer::SetMasterVolume(uint16_t level) {
  auto hold = Hold();
  SendAt(steady_clock::now(), MasterVolumeMessage(level));
}

void MidiPortSequencer::Prepare() {
  if (!PortAlive()) throw DeviceError("ＭＩＤＩポート「" + port_->Name() + "」がなくなりました");
}

std::string MidiPortSequencer::Load(CleanSmf& song) {
  try {
    timeline_ = SmfTimeline(song.bytes);
  } catch (const std::exception& e) {
    return e.what();
  }
  next_ = 0;
  playFrom_ = 0;
  endMicros_ = int64_t(song.facts.lastEventSeconds * 1e6 + 0.5);
  return {};
}

// A song that ended by itself may have left notes held or a pedal down.
void MidiPortSequencer::Unload() {
  if (!memory_.Quiet()) Silence(steady_clock::now());
  memory_.Clear();
  timeline_.clear();
  next_ = 0;
}

// The song's time from here on goes out `lead_` after the clock, and never before what
// was handed over already.
void MidiPortSequencer::Go(bool /*resume*/) {
  const MonoTime now = steady_clock::now();
  origin_ = std::max(now + lead_, lastStamp_);
  playFrom_ = clock_.Position();
  if (next_ > 0) {
    // Going on after a halt: the song's own sounds first.
    for (const std::string& m : memory_.Setup()) SendAt(origin_, m);
  }
}

// What was handed over still goes out; after it, nothing is left sounding.
void MidiPortSequencer::Halt(bool /*cut*/) { Silence(steady_clock::now()); }

bool MidiPortSequencer::Finished() const {
  return next_ >= timeline_.size() && clock_.Position() >= endMicros_;
}

void MidiPortSequencer::Run() {
  {
    auto hold = Hold();
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_all();
}

void MidiPortSequencer::Loop() {
  auto hold = Hold();
  while (!quit_) {
    if (!clock_.Live()) {
      wake_.wait(hold);
      continue;
    }
    const MonoTime until = Advance(steady_clock::now());
    if (clock_.EndIfFinished()) continue;
    wake_.wait_until(hold, until);
  }
}

MonoTime MidiPortSequencer::Advance(MonoTime now) {
  const MonoTime clockZero = origin_ - lead_;  // the clock stands at playFrom_ then
  const int64_t position =
      playFrom_ + std::max<int64_t>(0, std::chrono::duration_cast<microseconds>(now - clockZero).count());
  if (position > clock_.Position()) clock_.Moved(int(std::min<int64_t>(position - clock_.Position(), INT32_MAX)));
  while (next_ < timeline_.size() && timeline_[next_].micros <= position + kBatch.count()) {
    const TimedMidiEvent& e = timeline_[next_++];
    SendAt(origin_ + microseconds(std::max<int64_t>(0, e.micros - playFrom_)), e.bytes);
  }
  MonoTime wake = now + kLongestSleep;
  if (next_ < timeline_.size()) wake = std::min(wake, clockZero + microseconds(timeline_[next_].micros - playFrom_) - kBatch);
  wake = std::min(wake, clockZero + microseconds(endMicros_ - playFrom_));
  return std::max(wake, now + microseconds(500));
}

void MidiPortSequencer::SendAt(MonoTime at, std::string_view bytes) {
  lastStamp_ = std::max(lastStamp_, at);
  port_->Send(lastStamp_, bytes);
  memory_.Sent(bytes);
}

void MidiPortSequencer::Silence(MonoTime now) {
  for (const std::string& m : memory_.Silence()) SendAt(now, m);
}

}  // namespace lyran
