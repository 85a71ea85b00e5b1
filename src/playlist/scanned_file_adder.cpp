/*
 * Adds scanned MIDI files to a working list as one batch and turns duplicates away. Line numbers
 * run through list_ first and then added_, so folded_ can index both while new lines wait for
 * Commit. The working list must not change between construction and Commit, because the index
 * holds positions in it.
 */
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

ScannedFileAdder::ScannedFileAdder(StringList& workingList)
    : list_(workingList), listed_(static_cast<std::size_t>(workingList.Count())) {
  folded_.reserve(listed_ * 2);
  for (std::size_t i = 0; i < listed_; ++i) {
    const ListLineFields f = SplitListLine(list_[static_cast<int>(i)]);
    if (f.count >= 2) folded_.emplace(Folded(f.Path), i);   // a line without a Path has none to match
  }
}

std::string_view ScannedFileAdder::PathOf(std::size_t line) const {
  return SplitListLine(line < listed_ ? std::string_view(list_[static_cast<int>(line)]) : added_[line - listed_]).Path;
}

// The exact set is built only at the first clash that needs it; from then on AddScannedFile keeps
// it current.
bool ScannedFileAdder::HoldsExactly(const std::string& cp932Path) {
  if (!exactMade_) {
    for (std::string_view line : list_) {
      const ListLineFields f = SplitListLine(line);
      if (f.count >= 2) exact_.emplace(f.Path);
    }
    for (const std::string& line : added_) exact_.emplace(SplitListLine(line).Path);
    exactMade_ = true;
  }
  return exact_.count(cp932Path) > 0;
}

bool ScannedFileAdder::AddScannedFile(const std::string& cp932Path) {
  if (committed_) throw std::logic_error("ScannedFileAdder: a file added after Commit");
  std::string key = Folded(cp932Path);
  if (auto found = folded_.find(key); found != folded_.end()) {
    const std::string_view first = PathOf(found->second);
    // The index leads to one line per folded key. If a.mid and A.MID are both listed, it may name
    // the other one, and the exact lookup still recognises a plain duplicate.
    if (first == cp932Path || HoldsExactly(cp932Path)) return false;
    // Linux keeps both names apart, the list does not: the user should hear of the second.
    throw std::runtime_error("大文字と小文字の違いを除いて「" + Cp932ToUtf8(first) +
                             "」と同じ名前のため、リストに登録できません: " + Cp932ToUtf8(cp932Path));
  }
  if (auto problem = ListPathProblem(cp932Path)) throw std::runtime_error(Cp932ToUtf8(*problem));
  // Reading the title may throw; folded_ and added_ are changed only after it, so a refused file
  // leaves no trace in them.
  auto line = FitEntryLine("!1 " + ReadMidiTitle(cp932Path), cp932Path, "0", "1");
  if (!line) throw std::runtime_error(Cp932ToUtf8(PathTooLongMessage(cp932Path)));
  // Taken before the push, the size gives the new line's own number: with 10 listed and 2 added it
  // is 12, which PathOf reads as added_[2].
  folded_.emplace(std::move(key), listed_ + added_.size());
  if (exactMade_) exact_.insert(cp932Path);
  added_.push_back(std::move(*line));
  return true;
}

void ScannedFileAdder::Commit() {
  list_.AddLines(added_);
  added_.clear();
  committed_ = true;   // the index's line numbers no longer name the lines
}

}  // namespace lyran
