/*
 * Splits list lines into their fields and converts the numbers in them. SplitListLine decides by
 * the number of tabs which fields a line has, and ParseListLine copies just those into an entry.
 * IsListLineValid is stricter than the splitter, which also accepts lines with fewer or more tabs.
 */
#include "playlist/list_entry.h"

#include <limits>
#include <stdexcept>

#include "core/cp932.h"

namespace lyran {
namespace {

constexpr char kTab = '\t';

std::string_view Field(std::string_view line, std::size_t from, std::size_t to) {
  return line.substr(from, to - from).substr(0, kShortStringMax);
}

}  // namespace

// With two tabs the volume is "+0", whatever follows the second one. With three, the rest of the
// line is the rank, or "1" when empty: "A<TAB>B<TAB>-2<TAB>" gives -2 and 1. With four or more,
// the rank ends at the fourth tab and later text is ignored.
ListLineFields SplitListLine(std::string_view line) {
  std::size_t tabs[4];
  int found = 0;
  for (std::size_t at = line.find(kTab); at != std::string_view::npos && found < 4; at = line.find(kTab, at + 1))
    tabs[found++] = at;
  ListLineFields f;
  if (found == 0) return f;
  f.Title = Field(line, 0, tabs[0]);
  f.count = 1;
  if (found == 1) return f;
  f.Path = Field(line, tabs[0] + 1, tabs[1]);
  if (found == 2) {
    f.AutoVolume = "+0";
    f.count = 3;
    return f;
  }
  f.AutoVolume = Field(line, tabs[1] + 1, tabs[2]);
  if (found == 3) {
    std::string_view rest = Field(line, tabs[2] + 1, line.size());
    f.PreferenceRank = rest.empty() ? std::string_view("1") : rest;
  } else {
    f.PreferenceRank = Field(line, tabs[2] + 1, tabs[3]);
  }
  f.count = 4;
  return f;
}

// Fields the line does not have keep the value `entry` came with, so callers pass a fresh entry.
void ParseListLine(std::string_view line, PlayListEntry& entry) {
  const ListLineFields f = SplitListLine(line);
  if (f.count >= 1) entry.Title = f.Title;
  if (f.count >= 2) entry.Path = f.Path;
  if (f.count >= 3) entry.AutoVolume = f.AutoVolume;
  if (f.count >= 4) entry.PreferenceRank = f.PreferenceRank;
}

bool IsListLineValid(std::string_view line) {
  int tabs = 0;
  for (unsigned char c : line) {
    if (c == kTab) ++tabs;
    else if (c < 0x20) return false;
  }
  return tabs == 3;
}

std::string FormatAutoVolume(int offset) {
  return (offset >= 0 ? "+" : "") + std::to_string(offset);
}

bool HasNewMark(std::string_view text) {
  static constexpr std::string_view kMarks = "!1 !2 !3 ";
  if (text.empty()) return false;
  return kMarks.find(text.substr(0, 3)) != std::string_view::npos;
}

std::optional<int> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Stops the sum long before long long could overflow. The extra 1 lets 2147483648 through for
    // the negative case; the range test after the sign is applied then refuses it as a positive
    // number.
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(value);
}

int PreferenceRankValue(std::string_view field) {
  if (auto value = ParseDecimal(field)) return *value;
  // Exception texts are UTF-8: the error guard shows them as such.
  throw std::runtime_error("'" + Cp932ToMessage(field) + "' は整数ではありません");
}

// Bad text counts as 0 here, whereas PreferenceRankValue throws for it.
int AutoVolumeValue(std::string_view field) { return ParseDecimal(field).value_or(0); }

// Steps over the second byte of a double-byte character, which can have the same value as an ASCII
// letter or backslash and would otherwise give a false match. An empty needle is found at 0.
std::size_t FindText(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (text.compare(i, needle.size(), needle) == 0) return i;
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

}  // namespace lyran
