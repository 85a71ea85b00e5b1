// StringList: an ordered list of short strings, optionally kept sorted (ascending, ASCII
// letters compared without case, every other byte as it is), loaded from and saved to
// CP932 text files of CR LF lines. The program's hidden working lists are StringLists.
// Not thread-safe: the UI thread owns every list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lyran {

// The order of a sorted list: <0, 0, >0 as a is before, equal to, after b.
int CompareListText(std::string_view a, std::string_view b);

// A line of a list as a view; a caller that keeps the line as a string gets a copy.
class ListLine : public std::string_view {
 public:
  ListLine(std::string_view line) : std::string_view(line) {}
  operator std::string() const { return std::string(data(), size()); }
};

// The lines live one after another in one byte buffer, each found by its place and
// length, so that a line costs its bytes and eight more: a 100 000-song list is held in
// little more than its file's size, and read from the file without a copy per line.
// A view of a line stays valid until the list changes.
class StringList {
  struct Store;

 public:
  // The lines in order, as views.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ListLine;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ListLine;
    Iterator() = default;
    ListLine operator*() const;
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++index_;
      return was;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    friend class StringList;
    Iterator(const Store* store, std::size_t index) : store_(store), index_(index) {}
    const Store* store_ = nullptr;
    std::size_t index_ = 0;
  };

  bool Sorted() const { return sorted_; }
  // Turning sorting on sorts the lines at once; turning it off keeps their order.
  void SetSorted(bool sorted);

  int Count() const;
  bool Empty() const { return Count() == 0; }
  // Throws std::out_of_range outside 0..Count()-1.
  ListLine operator[](int index) const;
  Iterator begin() const { return Iterator(store_.get(), 0); }
  Iterator end() const { return Iterator(store_.get(), static_cast<std::size_t>(Count())); }
  // The lines as strings, made when first asked for and kept until the list changes:
  // a second copy of every line, for small lists and for checking a list whole. Readers
  // of a long list go through the views above.
  const std::vector<std::string>& Lines() const;
  // Copies of a list hold its lines once, until one of them changes: a window showing
  // the lines keeps a copy, which stays as it is whatever this list does later.
  bool SharesLinesWith(const StringList& other) const { return store_ && store_ == other.store_; }
  // Hands the lines over and leaves the list empty.
  std::vector<std::string> TakeLines();

  // Room for this many more lines of this many bytes in all, for a builder that knows.
  void Reserve(std::size_t lines, std::size_t bytes);
  // Adds a line (cut to 255 bytes): at its sorted place (after equal lines) when sorted,
  // else at the end. Returns its position.
  int Add(std::string_view line);
  // Adds many lines (each cut to 255 bytes) as Add would one after the other, in one
  // O((n + m) log(n + m)) step.
  void AddLines(const std::vector<std::string>& lines);
  void AddLines(const StringList& lines);
  // Makes the lines these views into the list's own lines (each a line or a part of
  // one), in the order given (ignoring sorting), without copying them: the bytes of
  // lines left out stay unused in the buffer. Throws std::invalid_argument for a view
  // that is not in the list's buffer.
  void KeepParts(const std::vector<std::string_view>& parts);
  // Inserts at a position (ignores sorting, as a list box does).
  void Insert(int index, std::string_view line);
  // Replaces the line at a position in place; it stays there even in a sorted list.
  void Put(int index, std::string_view line);
  void Delete(int index);
  void Clear() { store_.reset(); }
  // Replaces the content by another list's lines (this list's sorting is kept and applied).
  void Assign(const StringList& other);
  void Assign(const std::vector<std::string>& lines);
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
  // A line: its first byte's place in the buffer and its length (at most 255).
  struct Span {
    std::uint64_t offset : 56;
    std::uint64_t size : 8;
  };
  struct Store {
    std::string bytes;
    std::vector<Span> spans;
    // Bytes no line uses any more (replaced, deleted or cut lines, line ends of a file).
    std::size_t unused = 0;
    // The lines as strings, once Lines() has been asked for.
    std::unique_ptr<std::vector<std::string>> strings;
    std::string_view Line(std::size_t i) const {
      return std::string_view(bytes.data() + spans[i].offset, spans[i].size);
    }
    Span Append(std::string_view line);
  };

  void SortLines();
  void AddMany(std::size_t old);
  void Compact();
  // The store to change: a list whose lines are shared is first given lines of its own.
  Store& Own();
  // Shared with copies of the list; written only through Own().
  std::shared_ptr<Store> store_;
  bool sorted_ = false;
};

inline ListLine StringList::Iterator::operator*() const { return store_->Line(index_); }

// Splits a text into lines by the program's reading rules.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace lyran
