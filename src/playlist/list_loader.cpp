#include "playlist/list_loader.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"
#include "core/string_list.h"
#include "playlist/list_entry.h"

namespace lyran {
namespace {

std::string WithListNumber(const std::string& format, int list) {
  char text[256];
  std::snprintf(text, sizeof text, format.c_str(), list);
  return text;
}

std::string RejectedMessage(int list) {
  static const std::string format =
      Sjis("異常行を検出した（異常行は読込スキップし LYRAN95.NG%d ファイルに記録しました）");
  return WithListNumber(format, list);
}

// The lines are gone from the working list either way, so the user hears of them, and
// that they are not kept anywhere.
std::string NotRecordedMessage(int list, const std::string& utf8Reason) {
  static const std::string format =
      Sjis("異常行を検出した（異常行は読込スキップしたが LYRAN95.NG%d ファイルに記録できなかった）");
  return WithListNumber(format, list) + "\r\n" + Sjis(utf8Reason);
}

// The list file's bytes; false when there is no such file.
bool ReadListFile(const AppState& st, int list, std::string& bytes) {
  const std::string path = st.ListFile(list);
  try {
    bytes = ReadWholeFile(path);
  } catch (const std::runtime_error&) {
    if (SomethingAt(path)) throw;
    return false;
  }
  return true;
}

}  // namespace

ListForEdit ParseListForEdit(std::string_view bytes) {
  std::vector<std::string> lines = SplitTextLines(bytes);
  auto less = [](const std::string& a, const std::string& b) { return CompareListText(a, b) < 0; };
  if (!std::is_sorted(lines.begin(), lines.end(), less)) std::stable_sort(lines.begin(), lines.end(), less);

  ListForEdit read;
  read.lines.reserve(lines.size());
  for (std::string& line : lines) {
    if (IsListLineValid(line)) {
      read.lines.push_back(std::move(line));
    } else {
      ++read.rejectedCount;
      read.rejected += line;
      read.rejected += "\r\n";
    }
  }
  read.titles.reserve(read.lines.size());
  for (const std::string& line : read.lines) read.titles.emplace_back(SplitListLine(line).Title);
  return read;
}

std::string RejectedLinesFile(const AppState& st, int list) {
  return st.ProgramDir + (list == 0 ? "LYRAN95.NG0" : "LYRAN95.NG1");
}

void LoadListForEdit(AppState& st, int list, std::vector<std::string>& titles, MessagePort& messages) {
  st.EditListBox.Clear();
  titles.clear();
  std::string bytes;
  if (!ReadListFile(st, list, bytes)) return;

  ListForEdit read = ParseListForEdit(bytes);
  bytes = std::string();   // a long list's bytes go before the working list is built
  titles = std::move(read.titles);
  // Sorted from here on; the lines are in order already.
  st.EditListBox.SetSorted(true);
  st.EditListBox.Assign(std::move(read.lines));
  if (read.rejectedCount == 0) return;

  std::string message = RejectedMessage(list);
  try {
    WriteFileReplacing(RejectedLinesFile(st, list), read.rejected);
  } catch (const std::runtime_error& error) {
    message = NotRecordedMessage(list, error.what());
  }
  messages.ShowMessage(message);
}

}  // namespace lyran
