/*
 * Turns the bytes of a clean file into one list of sendable messages with times in microseconds.
 * Each track chunk is read into a shared event vector with absolute ticks, a stable sort by tick
 * merges the tracks, and a last pass turns ticks into times while it applies the tempo events.
 * Bytes that break the expected form end the work with SmfUnplayable.
 */
#include "player/smf_timeline.h"

#include <algorithm>

#include "player/smf_reader.h"

namespace lyran {
namespace {

constexpr uint32_t kDefaultTempo = 500000;

struct TickEvent {
  int64_t tick;
  int track;
  std::string bytes;     // as sent; empty for a tempo event
  uint32_t tempo = 0;
};

[[noreturn]] void NotClean() { throw SmfUnplayable("ＭＩＤＩファイルの書き直しが壊れています"); }

// Holds a reference, so the string must outlive the cursor. at_ never passes end_, which keeps the
// subtraction in Take from wrapping.
class Cursor {
 public:
  Cursor(const std::string& b, size_t at, size_t end) : b_(b), at_(at), end_(end) {}
  bool AtEnd() const { return at_ >= end_; }
  uint8_t Byte() {
    if (at_ >= end_) NotClean();
    return uint8_t(b_[at_++]);
  }
  uint32_t VarLen() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t c = Byte();
      v = v << 7 | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    NotClean();
  }
  std::string Take(uint32_t n) {
    if (n > end_ - at_) NotClean();
    std::string out = b_.substr(at_, n);
    at_ += n;
    return out;
  }

 private:
  const std::string& b_;
  size_t at_, end_;
};

uint32_t Big32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}

// Ticks start from 0 in each track. Running status is not accepted: a data byte where a status
// belongs throws.
void ReadTrack(Cursor in, int track, std::vector<TickEvent>& out) {
  int64_t tick = 0;
  while (!in.AtEnd()) {
    tick += in.VarLen();
    const uint8_t status = in.Byte();
    if (status == 0xFF) {
      const uint8_t type = in.Byte();
      const std::string data = in.Take(in.VarLen());
      if (type == 0x2F) return;
      if (type == 0x51 && data.size() == 3) {
        out.push_back({tick, track, {}, uint32_t(uint8_t(data[0])) << 16 | uint32_t(uint8_t(data[1])) << 8 | uint8_t(data[2])});
      }
    } else if (status == 0xF0) {
      std::string bytes(1, char(0xF0));
      bytes += in.Take(in.VarLen());
      // The file's length bytes are not sent. A SysEx stored without its closing F7 gets one, so
      // even an empty one goes out as F0 F7.
      if (uint8_t(bytes.back()) != 0xF7) bytes += char(0xF7);
      out.push_back({tick, track, std::move(bytes)});
    } else if (status & 0x80) {
      const int kind = status & 0xF0;
      std::string bytes(1, char(status));
      bytes += in.Take(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
      out.push_back({tick, track, std::move(bytes)});
    } else {
      NotClean();
    }
  }
}

}  // namespace

std::vector<TimedMidiEvent> SmfTimeline(const std::string& b) {
  if (b.size() < 14 || b.compare(0, 4, "MThd") != 0) NotClean();
  const int division = uint8_t(b[12]) << 8 | uint8_t(b[13]);
  if (division <= 0 || division & 0x8000) NotClean();
  std::vector<TickEvent> events;
  size_t at = 8 + Big32(b, 4);
  for (int track = 0; at + 8 <= b.size(); ++track) {
    const size_t length = Big32(b, at + 4);
    // This bound keeps the cursor's end inside the string.
    if (b.compare(at, 4, "MTrk") != 0 || length > b.size() - at - 8) NotClean();
    ReadTrack(Cursor(b, at + 8, at + 8 + length), track, events);
    at += 8 + length;
  }
  // At one tick the player takes the tracks in order, and each track's events in order.
  std::stable_sort(events.begin(), events.end(), [](const TickEvent& x, const TickEvent& y) { return x.tick < y.tick; });
  std::vector<TimedMidiEvent> timeline;
  timeline.reserve(events.size());
  // Micro-seconds times ticks, kept exact: the times do not drift over a long song.
  int64_t baseTick = 0;
  double baseMicros = 0;
  uint32_t tempo = kDefaultTempo;
  for (TickEvent& e : events) {
    // With division 480 and the default tempo, tick 960 falls at 1000000; if the tempo becomes
    // 250000 there, tick 1440 falls at 1250000.
    const double micros = baseMicros + double(e.tick - baseTick) * tempo / division;
    if (e.bytes.empty()) {
      baseTick = e.tick;
      baseMicros = micros;
      tempo = e.tempo;
      continue;
    }
    // Only the stored time is rounded; baseMicros keeps its fraction.
    timeline.push_back({int64_t(micros + 0.5), std::move(e.bytes)});
  }
  return timeline;
}

}  // namespace lyran
