/*
 * Walks one directory and sorts its matching entries into paths a list can hold and messages for
 * names it cannot. The suffix is tested on the UTF-8 name before the conversion to CP932, so a
 * file of another kind with an unconvertible name causes no message.
 */
#include "playlist/midi_directory.h"

#include <filesystem>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace fs = std::filesystem;
namespace {

bool EndsWithMid(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return tail == ".MID";
}

std::runtime_error DirectoryError(const std::string& cp932Dir, const std::error_code& ec) {
  return std::runtime_error("ディレクトリ「" + Cp932ToUtf8(cp932Dir) + "」を読み込めません: " + SystemErrorText(ec.value()));
}

}  // namespace

MidiDirectoryScan ScanMidiFiles(const std::string& cp932Dir) {
  static const std::string noCp932 = Sjis("名前をシフトJISで表せないため、リストに登録できません: ");
  std::string dir = cp932Dir;
  if (dir.empty() || dir.back() != '/') dir += '/';

  MidiDirectoryScan scan;
  std::error_code ec;
  fs::directory_iterator it(FsPath(dir), ec);
  if (ec) throw DirectoryError(dir, ec);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) throw DirectoryError(dir, ec);
    const std::string utf8 = it->path().filename().string();
    if (!EndsWithMid(utf8)) continue;
    if (auto name = Utf8ToCp932(utf8)) scan.paths.push_back(dir + *name);
    else scan.skipped.push_back(noCp932 + Sjis(Cp932ToUtf8(dir) + utf8));
  }
  // A failed increment makes the iterator equal to the end iterator, so the loop stops before its
  // own check sees ec. Without this test a partly read directory would pass as complete.
  if (ec) throw DirectoryError(dir, ec);
  return scan;
}

}  // namespace lyran
