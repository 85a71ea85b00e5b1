/*
 * Walks the chunks of a Standard MIDI File held in a string and overwrites matching SysEx bodies
 * where they lie. The outer loop finds each MTrk chunk and gives its bounds to a walker, which
 * steps from event to event, since a plain byte search could hit the same bytes inside other data.
 * Nothing is inserted or removed, so length bytes and chunk sizes stay true.
 */
#include "platform/roland_mode_set.h"

#include <cstdint>
#include <cstring>

namespace lyran {
namespace {

// The SysEx bodies after F0 and their length byte: the SC-88 mode set for mode 1 and
// mode 2, and the GS reset that replaces them.
constexpr unsigned char kModeSet1[] = {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7};
constexpr unsigned char kModeSet2[] = {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x01, 0x00, 0xF7};
constexpr unsigned char kGsReset[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
static_assert(sizeof kModeSet1 == sizeof kGsReset && sizeof kModeSet2 == sizeof kGsReset);

uint32_t Be32(const std::string& s, std::size_t at) {
  auto b = [&](std::size_t i) { return uint32_t(static_cast<unsigned char>(s[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// A track's events from `at` to `end`; false when they cannot be walked.
class TrackWalk {
 public:
  TrackWalk(std::string& smf, std::size_t at, std::size_t end) : s_(smf), at_(at), end_(end) {}

  // Returns the count so far when an event cannot be walked; replacements already made stay in the
  // string.
  int Run() {
    int mapped = 0;
    unsigned char running = 0;
    while (at_ < end_) {
      uint32_t ignored;
      if (!Vlq(ignored) || at_ >= end_) return mapped;
      const unsigned char status = Byte(at_);
      if (status == 0xF0 || status == 0xF7) {
        ++at_;
        uint32_t length;
        if (!Vlq(length) || length > end_ - at_) return mapped;
        if (status == 0xF0 && Matches(length)) {
          std::memcpy(s_.data() + at_, kGsReset, sizeof kGsReset);
          ++mapped;
        }
        at_ += length;
        running = 0;
      } else if (status == 0xFF) {
        // Steps over FF and the type byte, which may pass the end; the check below tests that
        // first, because end_ - at_ would wrap around.
        at_ += 2;
        uint32_t length;
        if (at_ > end_ || !Vlq(length) || length > end_ - at_) return mapped;
        at_ += length;
        running = 0;
      } else {
        if (status & 0x80) {
          running = status;
          ++at_;
        } else if (!running) {
          return mapped;
        }
        const unsigned char kind = running & 0xF0;
        // Under running status at_ still stands on the first data byte: after 90 3C 64, the event
        // 00 3E 64 skips its delta, then two bytes.
        at_ += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      }
    }
    return mapped;
  }

 private:
  unsigned char Byte(std::size_t i) const { return static_cast<unsigned char>(s_[i]); }
  // Seven bits a byte, high bit meaning more: 81 00 gives 1 << 7 | 0 = 128.
  bool Vlq(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_ >= end_) return false;
      const unsigned char b = Byte(at_++);
      value = value << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Matches(uint32_t length) const {
    if (length != sizeof kGsReset) return false;
    return std::memcmp(s_.data() + at_, kModeSet1, length) == 0 || std::memcmp(s_.data() + at_, kModeSet2, length) == 0;
  }

  std::string& s_;
  std::size_t at_, end_;
};

}  // namespace

int MapModeSetToGsReset(std::string& smf) {
  if (smf.size() < 14 || smf.compare(0, 4, "MThd") != 0) return 0;
  std::size_t at = 8 + std::size_t(Be32(smf, 4));
  int mapped = 0;
  while (at + 8 <= smf.size()) {
    const std::size_t length = Be32(smf, at + 4);
    const std::size_t body = at + 8;
    // A chunk that claims more than the file holds ends at the file's end.
    const std::size_t end = length > smf.size() - body ? smf.size() : body + length;
    if (smf.compare(at, 4, "MTrk") == 0) mapped += TrackWalk(smf, body, end).Run();
    at = end;
  }
  return mapped;
}

}  // namespace lyran
