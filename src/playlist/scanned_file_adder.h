// ScannedFileAdder: puts the files an auto add found into the working list, each as a
// new entry unless a line there already has its path (ASCII letters compared without
// case, every other byte as it is); a path that differs from one there only in letter
// case is refused with a text that names both. It looks paths up in an index and puts
// all new lines into the list at once, so adding n files to a list of m lines costs
// O((n + m) log(n + m)). UI thread only.
#pragma once

#include <string>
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
  // when it is sorted, else at its end in the order they were added.
  void Commit();

 private:
  StringList& list_;
  std::unordered_set<std::string> exact_;                 // the paths as they are
  std::unordered_map<std::string, std::string> folded_;   // upper-cased ASCII letters -> the first such path
  std::vector<std::string> added_;
};

}  // namespace lyran
