#include "playlist/scanned_file_adder.h"

#include <stdexcept>

#include "core/cp932.h"
#include "playlist/entry_line.h"
#include "playlist/list_entry.h"
#include "playlist/midi_title.h"

namespace lyran {
namespace {

std::string Folded(std::string_view path) {
  std::string key(path);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

}  // namespace

ScannedFileAdder::ScannedFileAdder(StringList& workingList) : list_(workingList) {
  exact_.reserve(static_cast<std::size_t>(list_.Count()) * 2);
  folded_.reserve(static_cast<std::size_t>(list_.Count()) * 2);
  for (std::string_view line : list_) {
    const ListLineFields f = SplitListLine(line);
    if (f.count < 2) continue;   // a line without a Path has none to match
    exact_.emplace(f.Path);
    folded_.emplace(Folded(f.Path), f.Path);
  }
}

bool ScannedFileAdder::AddScannedFile(const std::string& cp932Path) {
  if (exact_.count(cp932Path)) return false;
  std::string key = Folded(cp932Path);
  if (auto found = folded_.find(key); found != folded_.end()) {
    // Linux keeps both names apart, the list does not: the user should hear of the second.
    throw std::runtime_error("大文字と小文字の違いを除いて「" + Cp932ToUtf8(found->second) +
                             "」と同じ名前のため、リストに登録できません: " + Cp932ToUtf8(cp932Path));
  }
  if (auto problem = ListPathProblem(cp932Path)) throw std::runtime_error(Cp932ToUtf8(*problem));
  auto line = FitEntryLine("!1 " + ReadMidiTitle(cp932Path), cp932Path, "0", "1");
  if (!line) throw std::runtime_error(Cp932ToUtf8(PathTooLongMessage(cp932Path)));
  exact_.insert(cp932Path);
  folded_.emplace(std::move(key), cp932Path);
  added_.push_back(std::move(*line));
  return true;
}

void ScannedFileAdder::Commit() {
  list_.AddLines(added_);
  added_.clear();
}

}  // namespace lyran
