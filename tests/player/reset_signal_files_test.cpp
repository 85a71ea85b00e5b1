// The reset signal files the build writes beside lyran95: each a valid one-track SMF
// whose only message is its module's reset, then the module's short wait (tens of
// milliseconds) before the end of track.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Event {
  uint32_t tick = 0;
  Bytes bytes;   // status byte first; a SysEx as F0 ... F7, a meta event as FF type data
};

struct Smf {
  int format = -1, tracks = -1, division = 0;
  std::vector<Event> events;
};

class Reader {
 public:
  explicit Reader(const Bytes& b) : b_(b) {}
  uint32_t Fixed(int n) {
    uint32_t v = 0;
    while (n--) v = (v << 8) | Byte();
    return v;
  }
  uint32_t VariableLength() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = Byte();
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    throw std::runtime_error("variable length quantity longer than 4 bytes");
  }
  uint8_t Byte() {
    if (pos_ >= b_.size()) throw std::runtime_error("file ends early");
    return b_[pos_++];
  }
  Bytes Take(uint32_t n) {
    Bytes out;
    while (n--) out.push_back(Byte());
    return out;
  }
  std::size_t Pos() const { return pos_; }

 private:
  const Bytes& b_;
  std::size_t pos_ = 0;
};

// Reads a file of system exclusive and meta events only, which is all these files hold.
Smf ReadSmf(const Bytes& file) {
  Reader r(file);
  Smf smf;
  if (r.Fixed(4) != 0x4D546864 || r.Fixed(4) != 6) throw std::runtime_error("no MThd header of 6 bytes");
  smf.format = static_cast<int>(r.Fixed(2));
  smf.tracks = static_cast<int>(r.Fixed(2));
  smf.division = static_cast<int>(r.Fixed(2));
  if (r.Fixed(4) != 0x4D54726B) throw std::runtime_error("no MTrk chunk");
  const std::size_t end = r.Fixed(4) + r.Pos();
  if (end != file.size()) throw std::runtime_error("track length does not reach the file's end");
  uint32_t tick = 0;
  while (r.Pos() < end) {
    Event e;
    e.tick = tick += r.VariableLength();
    uint8_t status = r.Byte();
    e.bytes.push_back(status);
    if (status == 0xF0) {
      Bytes data = r.Take(r.VariableLength());
      e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    } else if (status == 0xFF) {
      e.bytes.push_back(r.Byte());
      Bytes data = r.Take(r.VariableLength());
      e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    } else {
      throw std::runtime_error("unexpected status byte");
    }
    smf.events.push_back(e);
  }
  return smf;
}

Bytes ReadBuiltFile(const std::string& name) {
  const char* dir = std::getenv("LYRAN95_BUILD_DIR");
  if (!dir) throw std::runtime_error("LYRAN95_BUILD_DIR is not set");
  std::ifstream in(std::string(dir) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error(name + " was not built");
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ResetSignalFilesTest, EachHoldsExactlyItsResetThenAPause) {
  const std::pair<const char*, Bytes> cases[] = {
      {"LYRAN_GM.MID", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
      {"LYRAN_GS.MID", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
      {"LYRAN_88.MID", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}},
  };
  for (const auto& [name, reset] : cases) {
    SCOPED_TRACE(name);
    Smf smf = ReadSmf(ReadBuiltFile(name));
    EXPECT_EQ(smf.format, 0);
    EXPECT_EQ(smf.tracks, 1);
    ASSERT_GT(smf.division, 0);
    ASSERT_LT(smf.division, 0x8000);   // ticks per quarter note, not SMPTE

    uint32_t tempo = 500000;   // the MIDI 1.0 standard's default
    std::vector<Bytes> sysex;
    for (const Event& e : smf.events) {
      if (e.bytes[0] == 0xF0) sysex.push_back(e.bytes);
      if (e.bytes[0] == 0xFF && e.bytes[1] == 0x51) {
        ASSERT_EQ(e.tick, 0u);
        tempo = (e.bytes[2] << 16) | (e.bytes[3] << 8) | e.bytes[4];
      }
    }
    ASSERT_EQ(sysex.size(), 1u);
    EXPECT_EQ(sysex[0], reset);
    EXPECT_EQ(smf.events.front().tick, 0u);

    const Event& last = smf.events.back();
    EXPECT_EQ(last.bytes, (Bytes{0xFF, 0x2F}));
    const double pauseMs = last.tick * (tempo / 1000.0) / smf.division;
    EXPECT_GE(pauseMs, 20);
    EXPECT_LE(pauseMs, 50);
  }
}

}  // namespace
