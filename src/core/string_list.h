// StringList: an ordered list of short strings, optionally kept sorted (ascending, ASCII
// letters compared without case, every other byte as it is), loaded from and saved to
// CP932 text files of CR LF lines. The program's hidden working lists are StringLists.
// Not thread-safe: the UI thread owns every list.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lyran {

// The order of a sorted list: <0, 0, >0 as a is before, equal to, after b.
int CompareListText(std::string_view a, std::string_view b);

class StringList {
 public:
  bool Sorted() const { return sorted_; }
  // Turning sorting on sorts the lines at once; turning it off keeps their order.
  void SetSorted(bool sorted);

  int Count() const { return static_cast<int>(Lines().size()); }
  bool Empty() const { return Lines().empty(); }
  const std::string& operator[](int index) const { return Lines().at(static_cast<std::size_t>(index)); }
  const std::vector<std::string>& Lines() const;
  // The lines as they are now, for a reader that keeps them (a window showing them):
  // they stay as they are whatever this list does later; null when the list is empty.
  // Until either changes, the list and its copies hold each line once.
  std::shared_ptr<const std::vector<std::string>> Share() const { return lines_; }
  // Hands the lines over and leaves the list empty.
  std::vector<std::string> TakeLines();

  // Adds a line (cut to 255 bytes): at its sorted place (after equal lines) when sorted,
  // else at the end. Returns its position.
  int Add(std::string_view line);
  // Adds many lines (each cut to 255 bytes) as Add would one after the other, in one
  // O((n + m) log(n + m)) step.
  void AddLines(std::vector<std::string> lines);
  // Inserts at a position (ignores sorting, as a list box does).
  void Insert(int index, std::string_view line);
  // Replaces the line at a position in place; it stays there even in a sorted list.
  void Put(int index, std::string_view line);
  void Delete(int index);
  void Clear() { lines_.reset(); }
  // Replaces the content by another list's lines (this list's sorting is kept and applied).
  void Assign(const StringList& other);
  void Assign(std::vector<std::string> lines);
  // Position of the first line equal to text (exact bytes), or -1.
  int IndexOf(std::string_view text) const;

  // Replaces the content by the file's lines, read by the program's line rules (a line
  // ends at CR, LF or CR LF; Ctrl-Z ends the text; a line is cut to 255 bytes).
  // Throws std::runtime_error naming the file when it cannot be read.
  void LoadFromFile(const std::string& cp932Path);
  // Writes every line followed by CR LF into a new file beside the target and renames it
  // into place; on failure the old file stays whole and std::runtime_error is thrown.
  void SaveToFile(const std::string& cp932Path) const;

 private:
  void SortLines();
  std::vector<std::string>& Own();
  // Shared with copies of the list and with the readers of Share(); written only
  // through Own(), which first gives the list lines of its own when they are shared.
  std::shared_ptr<std::vector<std::string>> lines_;
  bool sorted_ = false;
};

// Splits a text into lines by the program's reading rules.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace lyran
