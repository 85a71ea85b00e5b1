// Fuzzes the MIDI title reader over any bytes: the first byte gives the length of a file
// name taken from the bytes after it, the rest is the file. The title is never longer
// than 255 bytes, holds no control byte, is not empty while the name has a visible byte,
// and does not depend on how the file's bytes arrive in pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "playlist/midi_title.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool HasVisibleByte(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0x20) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t nameLength = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 48;
  input.remove_prefix(input.empty() ? 0 : 1);
  nameLength = std::min(nameLength, input.size());
  const std::string path = "/music/" + std::string(input.substr(0, nameLength));
  const std::string_view file = input.substr(nameLength);

  const std::string title = lyran::MidiTitleFromBytes(file, path);
  Require(title.size() <= 255);
  for (char c : title) Require(static_cast<unsigned char>(c) >= 0x20);
  if (HasVisibleByte(lyran::FileNameOf(path))) Require(!title.empty());

  // The same head, whatever the pieces the file comes in.
  lyran::MidiHeadGatherer whole, split;
  whole.Feed(file);
  const std::size_t cut = file.empty() ? 0 : static_cast<unsigned char>(file[0]) % (file.size() + 1);
  if (split.Feed(file.substr(0, cut))) split.Feed(file.substr(cut));
  Require(whole.Head() == split.Head());
  Require(whole.Head().size() <= 255);
  Require(whole.Head().find_first_of("\r\x1A") == std::string::npos);
  Require(lyran::MidiTitleFromHead(whole.Head(), path) == title);
  return 0;
}
