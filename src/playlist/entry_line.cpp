/*
 * Assembles a tab-separated list line within the length limit and words the refusals for paths
 * that do not fit one. Only the title is ever shortened; the other fields go in whole or the line
 * is refused. FitEntryLine takes its fields as they are, so control bytes have to be removed or
 * refused before it is called.
 */
#include "playlist/entry_line.h"

#include "core/cp932.h"

namespace lyran {
namespace {

bool HasControlByte(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

// The path as a message can show it: control bytes become "?".
std::string Shown(std::string_view cp932Path) {
  std::string out(cp932Path);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

}  // namespace

// Walks whole characters, so a double-byte character that would straddle `room` is left out. A
// lead byte as the last byte of the text moves `end` one past the size, which the final min takes
// back.
std::string CutOnCharacter(std::string_view text, std::size_t room) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + (IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > room) break;
    end = next;
  }
  return std::string(text.substr(0, std::min(end, text.size())));
}

std::optional<std::string> FitEntryLine(std::string_view title, std::string_view path,
                                        std::string_view autoVolume, std::string_view rank) {
  // The 3 is for the tabs. With a 200-byte path, "+0" and "1" this is 206, leaving 49 of 255 bytes
  // for the title. The test below also keeps the unsigned subtraction from wrapping round.
  const std::size_t others = path.size() + autoVolume.size() + rank.size() + 3;
  if (others > kShortStringMax) return std::nullopt;
  std::string line = CutOnCharacter(title, kShortStringMax - others);
  line += '\t';
  line += path;
  line += '\t';
  line += autoVolume;
  line += '\t';
  line += rank;
  return line;
}

std::optional<std::string> ListPathProblem(std::string_view cp932Path) {
  static const std::string control = Sjis("パスに制御文字を含むため、リストに登録できません: ");
  if (HasControlByte(cp932Path)) return control + Shown(cp932Path);
  if (cp932Path.size() > kShortStringMax) return PathTooLongMessage(cp932Path);
  return std::nullopt;
}

std::string PathTooLongMessage(std::string_view cp932Path) {
  static const std::string tooLong = Sjis("パスが長すぎるため、リストに登録できません: ");
  return tooLong + Shown(cp932Path);
}

std::string WithoutControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  return out;
}

}  // namespace lyran
