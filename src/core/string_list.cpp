#include "core/string_list.h"

#include <algorithm>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// Calls line(offset, size) for each line of the text by the reading rules; a line's
// size is before the cut to 255 bytes.
template <typename Line>
void ForEachTextLine(std::string_view text, Line&& line) {
  std::size_t end = text.find('\x1A');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t stop = i;
    while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n') ++stop;
    line(i, stop - i);
    if (stop == text.size()) break;
    i = stop + 1;
    if (text[stop] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
}

// Below this, lines a list no longer uses stay in its buffer whatever their share.
constexpr std::size_t kUnusedKept = 4096;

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

// A line given as a view into the buffer itself stays readable while the buffer grows:
// the bytes are appended from the old buffer before it is freed.
StringList::Span StringList::Store::Append(std::string_view line) {
  line = line.substr(0, kShortStringMax);
  Span span{bytes.size(), line.size()};
  bytes.append(line.data(), line.size());
  return span;
}

int StringList::Count() const { return store_ ? static_cast<int>(store_->spans.size()) : 0; }

ListLine StringList::operator[](int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("StringList: 位置が範囲外です");
  return store_->Line(static_cast<std::size_t>(index));
}

const std::vector<std::string>& StringList::Lines() const {
  static const std::vector<std::string> kNone;
  if (!store_) return kNone;
  if (!store_->strings) {
    auto strings = std::make_unique<std::vector<std::string>>();
    strings->reserve(store_->spans.size());
    for (std::string_view line : *this) strings->emplace_back(line);
    store_->strings = std::move(strings);
  }
  return *store_->strings;
}

// A window may still show the lines this list held before; a change then gives the list
// lines of its own (without the bytes no line uses) and leaves the shown ones as they were.
StringList::Store& StringList::Own() {
  if (!store_) {
    store_ = std::make_shared<Store>();
  } else if (store_.use_count() > 1) {
    auto own = std::make_shared<Store>();
    own->bytes.reserve(store_->bytes.size() - store_->unused);
    own->spans.reserve(store_->spans.size());
    for (std::string_view line : *this) own->spans.push_back(own->Append(line));
    store_ = std::move(own);
  } else {
    store_->strings.reset();
  }
  return *store_;
}

// Once most of the buffer is lines no longer used, the used ones are copied together.
void StringList::Compact() {
  Store& store = *store_;
  if (store.unused <= kUnusedKept || store.unused <= store.bytes.size() / 2) return;
  std::string bytes;
  bytes.reserve(store.bytes.size() - store.unused);
  for (Span& span : store.spans) {
    const std::size_t at = bytes.size();
    bytes.append(store.bytes, span.offset, span.size);
    span.offset = at;
  }
  store.bytes = std::move(bytes);
  store.unused = 0;
}

std::vector<std::string> StringList::TakeLines() {
  std::vector<std::string> lines;
  if (store_ && store_.use_count() == 1 && store_->strings) lines = std::move(*store_->strings);
  else lines = Lines();
  store_.reset();
  return lines;
}

void StringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) SortLines();
  sorted_ = sorted;
}

// Loads and merges mostly hand over lines that are in order already; checking first
// keeps those linear.
void StringList::SortLines() {
  if (!store_) return;
  // Lines of its own are laid out anew: the order compares the buffer the spans are of.
  const char* bytes = store_->bytes.data();
  auto less = [&bytes](Span a, Span b) {
    return CompareListText({bytes + a.offset, a.size}, {bytes + b.offset, b.size}) < 0;
  };
  if (std::is_sorted(store_->spans.begin(), store_->spans.end(), less)) return;
  Store& store = Own();
  bytes = store.bytes.data();
  std::stable_sort(store.spans.begin(), store.spans.end(), less);
}

void StringList::Reserve(std::size_t lines, std::size_t bytes) {
  Store& store = Own();
  store.spans.reserve(store.spans.size() + lines);
  store.bytes.reserve(store.bytes.size() + bytes);
}

int StringList::Add(std::string_view line) {
  Store& store = Own();
  const Span span = store.Append(line);
  if (!sorted_) {
    store.spans.push_back(span);
    return static_cast<int>(store.spans.size()) - 1;
  }
  const char* bytes = store.bytes.data();
  const std::string_view text(bytes + span.offset, span.size);
  auto at = std::upper_bound(store.spans.begin(), store.spans.end(), text, [bytes](std::string_view t, Span s) {
    return CompareListText(t, {bytes + s.offset, s.size}) < 0;
  });
  auto index = at - store.spans.begin();
  store.spans.insert(at, span);
  return static_cast<int>(index);
}

void StringList::AddLines(const std::vector<std::string>& lines) {
  Store& store = Own();
  const std::size_t old = store.spans.size();
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += std::min(line.size(), kShortStringMax);
  store.spans.reserve(old + lines.size());
  store.bytes.reserve(store.bytes.size() + bytes);
  for (const std::string& line : lines) store.spans.push_back(store.Append(line));
  AddMany(old);
}

void StringList::AddLines(const StringList& lines) {
  if (&lines == this) {
    const StringList copy = lines;
    AddLines(copy);
    return;
  }
  Store& store = Own();
  const std::size_t old = store.spans.size();
  if (lines.store_) {
    store.spans.reserve(old + lines.store_->spans.size());
    store.bytes.reserve(store.bytes.size() + lines.store_->bytes.size() - lines.store_->unused);
  }
  for (std::string_view line : lines) store.spans.push_back(store.Append(line));
  AddMany(old);
}

// Puts the lines added after the first `old` at their sorted places, when sorted.
void StringList::AddMany(std::size_t old) {
  if (!sorted_) return;
  std::vector<Span>& spans = store_->spans;
  const char* bytes = store_->bytes.data();
  auto less = [bytes](Span a, Span b) {
    return CompareListText({bytes + a.offset, a.size}, {bytes + b.offset, b.size}) < 0;
  };
  const auto middle = spans.begin() + static_cast<std::ptrdiff_t>(old);
  // Equal new lines keep the order they came in, and follow the equal old ones. Lines
  // replaced in place may have left the old ones out of order: then all are sorted.
  if (!std::is_sorted(spans.begin(), middle, less)) {
    std::stable_sort(spans.begin(), spans.end(), less);
    return;
  }
  std::stable_sort(middle, spans.end(), less);
  std::inplace_merge(spans.begin(), middle, spans.end(), less);
}

void StringList::KeepParts(const std::vector<std::string_view>& parts) {
  if (parts.empty()) {
    store_.reset();
    return;
  }
  const std::string_view bytes = store_ ? std::string_view(store_->bytes) : std::string_view();
  const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
  std::vector<Span> spans;
  spans.reserve(parts.size());
  std::size_t used = 0;
  for (std::string_view part : parts) {
    const auto place = reinterpret_cast<std::uintptr_t>(part.data());
    const std::size_t at = place - base;
    if (!store_ || place < base || at > bytes.size() || part.size() > bytes.size() - at ||
        part.size() > kShortStringMax)
      throw std::invalid_argument("StringList: 行の一部ではありません");
    spans.push_back(Span{at, part.size()});
    used += part.size();
  }
  // Shared lines are copied as they lie, so that the views' places hold in the copy.
  if (store_.use_count() > 1) {
    auto own = std::make_shared<Store>();
    own->bytes = store_->bytes;
    store_ = std::move(own);
  }
  store_->strings.reset();
  store_->spans = std::move(spans);
  store_->unused = store_->bytes.size() > used ? store_->bytes.size() - used : 0;
  Compact();
}

void StringList::Insert(int index, std::string_view line) {
  if (index < 0 || index > Count()) throw std::out_of_range("StringList: 挿入位置が範囲外です");
  Store& store = Own();
  const Span span = store.Append(line);
  store.spans.insert(store.spans.begin() + index, span);
}

void StringList::Put(int index, std::string_view line) {
  if (index < 0 || index >= Count()) throw std::out_of_range("StringList: 置き換える位置が範囲外です");
  Store& store = Own();
  Span& span = store.spans[static_cast<std::size_t>(index)];
  const std::size_t was = span.size;
  span = store.Append(line);
  store.unused += was;
  Compact();
}

void StringList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("StringList: 削除位置が範囲外です");
  Store& store = Own();
  store.unused += store.spans[static_cast<std::size_t>(index)].size;
  store.spans.erase(store.spans.begin() + index);
  Compact();
}

// The lines are shared until one of the two lists changes.
void StringList::Assign(const StringList& other) {
  if (&other == this) return;
  store_ = other.store_;
  if (sorted_) SortLines();
}

void StringList::Assign(const std::vector<std::string>& lines) {
  store_.reset();
  AddLines(lines);
  if (sorted_) SortLines();
}

int StringList::IndexOf(std::string_view text) const {
  const int count = Count();
  for (int i = 0; i < count; ++i)
    if (store_->Line(static_cast<std::size_t>(i)) == text) return i;
  return -1;
}

// The file's text becomes the buffer as it is: each line is found in place, its line end
// left unused.
void StringList::LoadFromFile(const std::string& cp932Path) {
  auto store = std::make_shared<Store>();
  store->bytes = ReadWholeFile(cp932Path);
  std::size_t used = 0;
  ForEachTextLine(store->bytes, [&](std::size_t offset, std::size_t size) {
    size = std::min(size, kShortStringMax);
    store->spans.push_back(Span{offset, size});
    used += size;
  });
  store->spans.shrink_to_fit();
  store->unused = store->bytes.size() - used;
  store_ = std::move(store);
  Compact();
  if (sorted_) SortLines();
}

void StringList::SaveToFile(const std::string& cp932Path) const {
  std::string text;
  if (store_) text.reserve(store_->bytes.size() - store_->unused + 2 * store_->spans.size());
  for (std::string_view line : *this) {
    text += line;
    text += "\r\n";
  }
  WriteFileReplacing(cp932Path, text);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachTextLine(text, [&](std::size_t offset, std::size_t size) { lines.push_back(ShortString(text.substr(offset, size))); });
  return lines;
}

}  // namespace lyran
