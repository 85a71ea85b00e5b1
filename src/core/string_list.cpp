#include "core/string_list.h"

#include <algorithm>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

bool Less(const std::string& a, const std::string& b) { return CompareListText(a, b) < 0; }

}  // namespace

int CompareListText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(static_cast<unsigned char>(a[i]));
    unsigned char y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void StringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) SortLines();
  sorted_ = sorted;
}

// Loads and merges mostly hand over lines that are in order already; checking first
// keeps those linear.
void StringList::SortLines() {
  if (!std::is_sorted(lines_.begin(), lines_.end(), Less)) std::stable_sort(lines_.begin(), lines_.end(), Less);
}

int StringList::Add(std::string_view line) {
  std::string text = ShortString(line);
  if (!sorted_) {
    lines_.push_back(std::move(text));
    return Count() - 1;
  }
  auto at = std::upper_bound(lines_.begin(), lines_.end(), text, Less);
  auto index = at - lines_.begin();
  lines_.insert(at, std::move(text));
  return static_cast<int>(index);
}

void StringList::AddLines(std::vector<std::string> lines) {
  const auto old = static_cast<std::ptrdiff_t>(lines_.size());
  lines_.reserve(lines_.size() + lines.size());
  for (std::string& line : lines) {
    if (line.size() > kShortStringMax) line.resize(kShortStringMax);
    lines_.push_back(std::move(line));
  }
  if (!sorted_) return;
  // Equal new lines keep the order they came in, and follow the equal old ones. Lines
  // replaced in place may have left the old ones out of order: then all are sorted.
  if (!std::is_sorted(lines_.begin(), lines_.begin() + old, Less)) {
    std::stable_sort(lines_.begin(), lines_.end(), Less);
    return;
  }
  std::stable_sort(lines_.begin() + old, lines_.end(), Less);
  std::inplace_merge(lines_.begin(), lines_.begin() + old, lines_.end(), Less);
}

void StringList::Insert(int index, std::string_view line) {
  if (index < 0 || index > Count()) throw std::out_of_range("StringList: 挿入位置が範囲外です");
  lines_.insert(lines_.begin() + index, ShortString(line));
}

void StringList::Put(int index, std::string_view line) {
  lines_.at(static_cast<std::size_t>(index)) = ShortString(line);
}

void StringList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("StringList: 削除位置が範囲外です");
  lines_.erase(lines_.begin() + index);
}

void StringList::Assign(const StringList& other) { Assign(other.lines_); }

void StringList::Assign(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  if (sorted_) SortLines();
}

int StringList::IndexOf(std::string_view text) const {
  auto it = std::find(lines_.begin(), lines_.end(), text);
  return it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin());
}

void StringList::LoadFromFile(const std::string& cp932Path) {
  Assign(SplitTextLines(ReadWholeFile(cp932Path)));
}

void StringList::SaveToFile(const std::string& cp932Path) const {
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  WriteFileReplacing(cp932Path, text);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t end = text.find('\x1A');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t stop = i;
    while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n') ++stop;
    lines.push_back(ShortString(text.substr(i, stop - i)));
    if (stop == text.size()) break;
    i = stop + 1;
    if (text[stop] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

}  // namespace lyran
