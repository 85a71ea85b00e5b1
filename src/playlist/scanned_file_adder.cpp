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
  paths_.reserve(static_cast<std::size_t>(list_.Count()) * 2);
  for (std::string_view line : list_) {
    const ListLineFields f = SplitListLine(line);
    if (f.count >= 2) paths_.insert(Folded(f.Path));   // a line without a Path has none to match
  }
}

bool ScannedFileAdder::AddScannedFile(const std::string& cp932Path) {
  std::string key = Folded(cp932Path);
  if (paths_.count(key)) return false;
  if (auto problem = ListPathProblem(cp932Path)) throw std::runtime_error(Cp932ToUtf8(*problem));
  auto line = FitEntryLine("!1 " + ReadMidiTitle(cp932Path), cp932Path, "0", "1");
  if (!line) throw std::runtime_error(Cp932ToUtf8(PathTooLongMessage(cp932Path)));
  paths_.insert(std::move(key));
  added_.push_back(std::move(*line));
  return true;
}

void ScannedFileAdder::Commit() {
  list_.AddLines(added_);
  added_.clear();
}

}  // namespace lyran
