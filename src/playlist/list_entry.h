// One line of a play list file (LYRAN.DT0, LYRAN.DT1): Title, Path, AutoVolume and
// PreferenceRank separated by TAB bytes. Every reader and writer of the list files takes
// its fields and numbers from here. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyran {

// The four text fields of a line, each a short string.
struct PlayListEntry {
  std::string Title;
  std::string Path;
  std::string AutoVolume;
  std::string PreferenceRank;
};

// The fields of a line as views into it (or into constant texts), each cut to 255 bytes;
// `count` says how many of them, in order from Title, the line's TAB count sets.
struct ListLineFields {
  std::string_view Title, Path, AutoVolume, PreferenceRank;
  int count = 0;
};
ListLineFields SplitListLine(std::string_view line);

// Sets the fields the line's TAB count provides and leaves the others as they are:
//   0 TABs: nothing; 1: Title; 2: Title, Path, AutoVolume "+0" (what follows is ignored);
//   3: all four, PreferenceRank "1" when nothing follows the third TAB;
//   4 or more: all four, PreferenceRank the text between the third and fourth TAB.
// A TAB byte is never part of a double-byte character, so the split is always exact.
void ParseListLine(std::string_view line, PlayListEntry& entry);

// Exactly three TAB bytes and no other byte below 0x20.
bool IsListLineValid(std::string_view line);

// The AutoVolume text the editor and the manual add write: "+0", "+3", "-2".
std::string FormatAutoVolume(int offset);

// A title (or whole line) is new-marked when its first three bytes occur in
// "!1 !2 !3 ": "!2 ", but also "2 !" and " !3". A text shorter than three bytes is
// tested with what it has ("!1" is marked); an empty text has nothing to find and is
// not marked.
bool HasNewMark(std::string_view text);

// A decimal integer: an optional sign and at least one digit, nothing else, within int.
std::optional<int> ParseDecimal(std::string_view text);
// The PreferenceRank number; a field that is not a decimal integer throws
// std::runtime_error "'<field>' は整数ではありません", a NUL byte of the field shown as "\0".
int PreferenceRankValue(std::string_view field);
// The AutoVolume number, a leading "+" allowed; text that is not a number reads 0.
int AutoVolumeValue(std::string_view field);

// Position of the first occurrence of `needle` in a CP932 text that begins on a
// character of its own (never inside a double-byte character); npos when there is none.
std::size_t FindText(std::string_view text, std::string_view needle);

}  // namespace lyran
