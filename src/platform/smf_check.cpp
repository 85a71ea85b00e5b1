#include "platform/smf_check.h"

#include <algorithm>
#include <limits>
#include <map>

#include "player/sequencer_device.h"

namespace lyran {
namespace {

// The synth's player holds at most this many tracks and fails a file with more.
constexpr int kMaxTracks = 128;
// A song that would last longer is taken for a file whose delta times are damaged: it
// would hold the player in silence for hours.
constexpr double kMaxSongSeconds = 6 * 3600.0;

[[noreturn]] void Fail(const char* reason) { throw DeviceError(reason); }

uint32_t Big32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

// Walks one file; the running status carries over from track to track, as in the
// player's own reader.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}

  SmfFacts Read() {
    ReadHeader();
    for (int i = 0; i < facts_.tracks; ++i) ReadChunkUntilTrack();
    facts_.lastEventSeconds = SecondsAt(facts_.lastTick);
    if (facts_.lastEventSeconds > kMaxSongSeconds) Fail("its delta times make it last for many hours");
    return facts_;
  }

 private:
  void ReadHeader() {
    if (b_.size() < 4 || b_.substr(0, 4) != "MThd") Fail("it is not a Standard MIDI File (no \"MThd\" header)");
    if (b_.size() < 14) Fail("its header is cut short");
    if (Big32(b_, 4) != 6) Fail("its header has the wrong length");
    int format = uint8_t(b_[8]) << 8 | uint8_t(b_[9]);
    if (format > 2) Fail("its format is not 0, 1 or 2");
    facts_.tracks = uint8_t(b_[10]) << 8 | uint8_t(b_[11]);
    if (facts_.tracks == 0) Fail("it has no track");
    if (facts_.tracks > kMaxTracks) Fail("it has more than 128 tracks");
    division_ = uint8_t(b_[12]) << 8 | uint8_t(b_[13]);
    if (division_ & 0x8000) Fail("it counts time in SMPTE frames, which the player cannot play");
    if (division_ == 0) Fail("its header gives zero ticks per quarter note");
    pos_ = 14;
  }

  // Chunks of other kinds are skipped, as the player does.
  void ReadChunkUntilTrack() {
    for (;;) {
      if (pos_ + 8 > b_.size()) Fail("it has fewer tracks than its header says, or is cut short");
      std::string_view id = b_.substr(pos_, 4);
      for (char c : id)
        if (uint8_t(c) & 0x80) Fail("a chunk header is damaged");
      uint64_t length = Big32(b_, pos_ + 4);
      pos_ += 8;
      if (id == "MTrk") {
        ReadTrack(length);
        return;
      }
      if (pos_ + length > b_.size()) Fail("a chunk is longer than the file");
      pos_ += length;
    }
  }

  void ReadTrack(uint64_t length) {
    const uint64_t start = pos_;
    int64_t tick = 0;
    bool endOfTrack = false;
    while (!endOfTrack && pos_ - start < length) {
      tick += VarLen();
      if (tick > std::numeric_limits<int32_t>::max() / 2) Fail("its delta times run past the player's tick count");
      endOfTrack = ReadEvent(tick);
      facts_.lastTick = std::max(facts_.lastTick, tick);
    }
    // The player skips what is left of the declared length, but goes on from where it
    // stopped reading when the last event ran past that length.
    if (pos_ - start < length) pos_ = start + length;
  }

  // True at the end-of-track event.
  bool ReadEvent(int64_t tick) {
    uint8_t status = Byte();
    if (!(status & 0x80)) {
      if (!(running_ & 0x80)) Fail("an event has no status byte");
      --pos_;
      status = running_;
    }
    running_ = status;
    if (status == 0xF0) {
      Skip(VarLen());
      return false;
    }
    if (status == 0xFF) return ReadMeta(tick);
    if (status > 0xF0) Fail("it holds an escaped or system event, which the player cannot read");
    const uint8_t kind = status & 0xF0;
    Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
    return false;
  }

  bool ReadMeta(int64_t tick) {
    const uint8_t type = Byte();
    const uint32_t length = VarLen();
    const size_t data = pos_;
    Skip(length);
    auto need = [&](uint32_t n) {
      if (length != n) Fail("a meta event has the wrong length");
    };
    switch (type) {
      case 0x2F: need(0); return true;
      case 0x51: {
        need(3);
        uint32_t tempo = uint8_t(b_[data]) << 16 | uint8_t(b_[data + 1]) << 8 | uint8_t(b_[data + 2]);
        if (tempo == 0) Fail("it sets a tempo of zero");
        tempos_[tick] = tempo;
        return false;
      }
      case 0x54: need(5); return false;
      case 0x58: need(4); return false;
      case 0x59: need(2); return false;
      default: return false;
    }
  }

  // At most four bytes, as the player reads them.
  uint32_t VarLen() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = Byte();
      value = (value << 7) | (c & 0x7F);
      if (!(c & 0x80)) return value;
    }
    Fail("a variable-length number is damaged");
  }

  uint8_t Byte() {
    if (pos_ >= b_.size()) Fail("it is cut short inside a track");
    return uint8_t(b_[pos_++]);
  }

  void Skip(uint64_t n) {
    if (n > b_.size() - pos_) Fail("an event is longer than the file");
    pos_ += n;
  }

  // Tempo events of every track count, in tick order, as the player applies them.
  double SecondsAt(int64_t tick) const {
    double seconds = 0;
    int64_t at = 0;
    uint32_t tempo = 500000;
    for (const auto& [when, value] : tempos_) {
      if (when >= tick) break;
      seconds += double(when - at) * tempo / division_ / 1e6;
      at = when;
      tempo = value;
    }
    return seconds + double(tick - at) * tempo / division_ / 1e6;
  }

  std::string_view b_;
  uint64_t pos_ = 0;
  uint8_t running_ = 0;
  int division_ = 0;
  std::map<int64_t, uint32_t> tempos_;
  SmfFacts facts_;
};

}  // namespace

SmfFacts CheckStandardMidiFile(std::string_view bytes) { return Reader(bytes).Read(); }

}  // namespace lyran
