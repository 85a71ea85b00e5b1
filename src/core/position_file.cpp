/*
 * Keeps the window positions between runs as KEY=value lines. Reading starts from the positions
 * already in the state, so a key without a line keeps its value. The settings must be loaded
 * first, because POSCTRL decides the result. A failed read leaves its reason in the state, and
 * that reason later blocks the save.
 */
#include "core/position_file.h"

#include <limits>
#include <string>

#include "core/file_system.h"
#include "core/settings_file.h"
#include "core/string_list.h"

namespace lyran {
namespace {

std::string PositionFilePath(const AppState& st) { return st.ProgramDir + "LYRAN95.POS"; }

// A value outside the 16-bit range of a position counts as unparsable, rather than
// wrapping round into a plausible place on the screen.
int16_t PositionValue(const std::string& line, int16_t unusable) {
  // A key is seven characters and "=", so the value is taken from index 8 wherever in the line the
  // key was found. A shorter line passes empty text, which does not parse.
  auto n = ParseSettingNumber(line.size() > 8 ? std::string_view(line).substr(8) : std::string_view());
  // Without this test 65636 would be cast to 100.
  if (!n || *n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max()) return unusable;
  return static_cast<int16_t>(*n);
}

}  // namespace

Positions ParsePositionFile(std::string_view bytes, const Positions& start) {
  Positions p = start;
  for (const std::string& line : SplitTextLines(bytes)) {
    // Lines are taken in file order, so the last of two for one key wins, even when its value is
    // unusable.
    if (line.find("MANHPOS=") != std::string::npos) p.MANHPOS = PositionValue(line, kUnusablePosition);
    if (line.find("MANVPOS=") != std::string::npos) p.MANVPOS = PositionValue(line, kUnusablePosition);
    if (line.find("VIWHPOS=") != std::string::npos) p.VIWHPOS = PositionValue(line, kUnusablePosition);
    if (line.find("VIWVPOS=") != std::string::npos) p.VIWVPOS = PositionValue(line, kUnusablePosition);
    if (line.find("VIWSIZE=") != std::string::npos) p.VIWSIZE = PositionValue(line, 0);
  }
  return p;
}

std::string PositionFileText(const Positions& p) {
  return "MANHPOS=" + std::to_string(p.MANHPOS) + "\r\n" +
         "MANVPOS=" + std::to_string(p.MANVPOS) + "\r\n" +
         "VIWHPOS=" + std::to_string(p.VIWHPOS) + "\r\n" +
         "VIWVPOS=" + std::to_string(p.VIWVPOS) + "\r\n" +
         "VIWSIZE=" + std::to_string(p.VIWSIZE) + "\r\n";
}

bool ReadPositionFile(AppState& st) {
  std::string text;
  // Cleared before each attempt, so that an old failure does not block saving after a good read or
  // when the file is absent.
  st.PositionFileUnread.clear();
  try {
    if (!SomethingAt(PositionFilePath(st))) return false;
    text = ReadWholeFile(PositionFilePath(st));
  } catch (const std::exception& e) {
    // An unreadable file counts as missing, but is kept from the save.
    const auto* read = dynamic_cast<const FileReadError*>(&e);
    st.PositionFileUnread = read ? read->Reason() : e.what();
    return false;
  }
  const Positions& p = st.positions = ParsePositionFile(text, st.positions);
  // The positions are stored even when this is false, so POSCTRL 1 still loads the VIW values.
  return st.settings.POSCTRL != 1 && p.MANHPOS != kUnusablePosition && p.MANVPOS != kUnusablePosition;
}

void WritePositionFile(const AppState& st) {
  if (!st.PositionFileUnread.empty())
    RefuseToWriteUnreadFile("位置情報ファイル", PositionFilePath(st), st.PositionFileUnread);
  WriteFileReplacing(PositionFilePath(st), PositionFileText(st.positions));
}

}  // namespace lyran
