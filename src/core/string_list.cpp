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

const std::vector<std::string>& StringList::Lines() const {
  static const std::vector<std::string> kNone;
  return lines_ ? *lines_ : kNone;
}

// A window may still show the lines this list held before; a change then gives the list
// lines of its own and leaves the shown ones as they were.
std::vector<std::string>& StringList::Own() {
  if (!lines_) lines_ = std::make_shared<std::vector<std::string>>();
  else if (lines_.use_count() > 1) lines_ = std::make_shared<std::vector<std::string>>(*lines_);
  return *lines_;
}

std::vector<std::string> StringList::TakeLines() {
  std::vector<std::string> lines = lines_.use_count() == 1 ? std::move(*lines_) : Lines();
  lines_.reset();
  return lines;
}

void StringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) SortLines();
  sorted_ = sorted;
}

// Loads and merges mostly hand over lines that are in order already; checking first
// keeps those linear.
void StringList::SortLines() {
  if (std::is_sorted(Lines().begin(), Lines().end(), Less)) return;
  std::vector<std::string>& lines = Own();
  std::stable_sort(lines.begin(), lines.end(), Less);
}

int StringList::Add(std::string_view line) {
  std::string text = ShortString(line);
  std::vector<std::string>& own = Own();
  if (!sorted_) {
    own.push_back(std::move(text));
    return static_cast<int>(own.size()) - 1;
  }
  auto at = std::upper_bound(own.begin(), own.end(), text, Less);
  auto index = at - own.begin();
  own.insert(at, std::move(text));
  return static_cast<int>(index);
}

void StringList::AddLines(std::vector<std::string> lines) {
  std::vector<std::string>& own = Own();
  const auto old = static_cast<std::ptrdiff_t>(own.size());
  own.reserve(own.size() + lines.size());
  for (std::string& line : lines) {
    if (line.size() > kShortStringMax) line.resize(kShortStringMax);
    own.push_back(std::move(line));
  }
  if (!sorted_) return;
  // Equal new lines keep the order they came in, and follow the equal old ones. Lines
  // replaced in place may have left the old ones out of order: then all are sorted.
  if (!std::is_sorted(own.begin(), own.begin() + old, Less)) {
    std::stable_sort(own.begin(), own.end(), Less);
    return;
  }
  std::stable_sort(own.begin() + old, own.end(), Less);
  std::inplace_merge(own.begin(), own.begin() + old, own.end(), Less);
}

void StringList::Insert(int index, std::string_view line) {
  if (index < 0 || index > Count()) throw std::out_of_range("StringList: 挿入位置が範囲外です");
  std::vector<std::string>& lines = Own();
  lines.insert(lines.begin() + index, ShortString(line));
}

void StringList::Put(int index, std::string_view line) {
  if (index < 0 || index >= Count()) throw std::out_of_range("StringList: 置き換える位置が範囲外です");
  Own()[static_cast<std::size_t>(index)] = ShortString(line);
}

void StringList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("StringList: 削除位置が範囲外です");
  std::vector<std::string>& lines = Own();
  lines.erase(lines.begin() + index);
}

// The lines are shared until one of the two lists changes.
void StringList::Assign(const StringList& other) {
  if (&other == this) return;
  lines_ = other.lines_;
  if (sorted_) SortLines();
}

void StringList::Assign(std::vector<std::string> lines) {
  lines_ = std::make_shared<std::vector<std::string>>(std::move(lines));
  if (sorted_) SortLines();
}

int StringList::IndexOf(std::string_view text) const {
  const std::vector<std::string>& lines = Lines();
  auto it = std::find(lines.begin(), lines.end(), text);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

void StringList::LoadFromFile(const std::string& cp932Path) {
  Assign(SplitTextLines(ReadWholeFile(cp932Path)));
}

void StringList::SaveToFile(const std::string& cp932Path) const {
  std::string text;
  for (const auto& line : Lines()) {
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
