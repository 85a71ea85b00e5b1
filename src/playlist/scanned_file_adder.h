// ScannedFileAdder: puts the files an auto add found into the working list, each as a
// new entry unless a line there already has its path (ASCII letters compared without
// case, every other byte as it is); a path that differs from one there only in letter
// case is refused with a text that names both. It looks paths up in an index and puts
// all new lines into the list at once, so adding n files to a list of m lines costs
// O((n + m) log(n + m)). UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/string_list.h"

namespace lyran {

class ScannedFileAdder {
 public:
  explicit ScannedFileAdder(StringList& workingList);

  // A new entry "!1 " + title, path, "0", "1" for the file, unless its path is in the
  // list already (or was added before); true when it added one. Throws
  // std::runtime_error naming the file when the file cannot be read, its path cannot go
  // into a list line, or the list holds its path but for letter case; nothing is added
  // then.
  bool AddScannedFile(const std::string& cp932Path);
  // The new entries into the working list, at their sorted places (after equal lines)
  // when it is sorted, else at its end in the order they were added. The adder's work
  // ends here: it adds nothing after it.
  void Commit();

 private:
  // The path of line i: the working list's line, or past its end added_[i - listed_].
  std::string_view PathOf(std::size_t line) const;
  // Whether a line has exactly this path; the index of exact paths is made when first asked.
  bool HoldsExactly(const std::string& cp932Path);

  StringList& list_;
  const std::size_t listed_;
  std::unordered_map<std::string, std::size_t> folded_;   // upper-cased ASCII letters -> first line
  std::unordered_set<std::string> exact_;                 // only once a path matched but for case
  bool exactMade_ = false;
  bool committed_ = false;
  std::vector<std::string> added_;
};

}  // namespace lyran
