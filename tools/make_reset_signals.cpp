// Writes the three reset signal files LYRAN_GM.MID, LYRAN_GS.MID and LYRAN_88.MID into
// the directory given as its one argument. Run by the build, which puts them beside the
// lyran95 executable. Each is a one-track Standard MIDI File (format 0) holding the
// module's reset message at time 0 and its end of track 40 ms later: the short wait GM
// and GS modules ask for after a reset before the song itself starts, and no longer. The
// embedded synth takes the reset at once and does not wait; a module behind a MIDI port
// does, and a listener hears the wait as silence between the songs.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kTicksPerQuarter = 480;
constexpr uint32_t kTempo = 480000;        // microseconds per quarter note: one tick is 1 ms
constexpr uint32_t kPauseTicks = 40;       // 40 ms

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void AppendBigEndian(Bytes& out, uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A variable-length quantity of the MIDI 1.0 standard: 7 bits a byte, high bit on all
// but the last.
void AppendVariableLength(Bytes& out, uint32_t value) {
  Bytes reversed{static_cast<uint8_t>(value & 0x7F)};
  while (value >>= 7) reversed.push_back(static_cast<uint8_t>((value & 0x7F) | 0x80));
  out.insert(out.end(), reversed.rbegin(), reversed.rend());
}

// message is the whole system exclusive message, F0 ... F7.
Bytes ResetSignalFile(const Bytes& message) {
  Bytes track;
  AppendVariableLength(track, 0);
  Append(track, {0xFF, 0x51, 0x03});
  AppendBigEndian(track, kTempo, 3);
  AppendVariableLength(track, 0);
  track.push_back(0xF0);
  AppendVariableLength(track, static_cast<uint32_t>(message.size() - 1));
  track.insert(track.end(), message.begin() + 1, message.end());
  AppendVariableLength(track, kPauseTicks);
  Append(track, {0xFF, 0x2F, 0x00});

  Bytes file{'M', 'T', 'h', 'd'};
  AppendBigEndian(file, 6, 4);
  AppendBigEndian(file, 0, 2);   // format 0
  AppendBigEndian(file, 1, 2);   // one track
  AppendBigEndian(file, kTicksPerQuarter, 2);
  Append(file, {'M', 'T', 'r', 'k'});
  AppendBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  Append(file, track);
  return file;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  const struct {
    const char* name;
    Bytes message;
  } files[] = {
      {"LYRAN_GM.MID", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},                                 // GM System On
      {"LYRAN_GS.MID", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},   // GS Reset
      {"LYRAN_88.MID", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}},   // SC-88 mode set
  };
  for (const auto& file : files) {
    std::string path = std::string(argv[1]) + "/" + file.name;
    if (!WriteFile(path, ResetSignalFile(file.message))) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
