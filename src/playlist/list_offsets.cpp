/*
 * Finds the entries in a list file's raw bytes and replaces their third field in place.
 * ForEachLine and IsEntry decide what an entry is for both file functions, so ListFileSongPaths
 * hands out the same paths that WithAutoVolumes later passes to offsetOf.
 */
#include "playlist/list_offsets.h"

#include "core/cp932.h"
#include "playlist/list_entry.h"

namespace lyran {
namespace {

// Calls `line` for each line of the text before a Ctrl-Z with its start and length
// (without its end), and returns where the text's lines end.
template <class Fn>
std::size_t ForEachLine(std::string_view bytes, Fn&& line) {
  // Without a Ctrl-Z find gives npos, which min turns into the size.
  const std::size_t end = std::min(bytes.find('\x1A'), bytes.size());
  std::size_t start = 0;
  while (start < end) {
    std::size_t stop = start;
    while (stop < end && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
    line(start, stop - start);
    // CR LF is one line end, but LF CR is two with an empty line between, which IsEntry turns down
    // for its missing TABs.
    if (stop < end && bytes[stop] == '\r') ++stop;
    if (stop < end && bytes[stop] == '\n') ++stop;
    start = stop;
  }
  return end;
}

bool IsEntry(std::string_view line) { return line.size() <= kShortStringMax && IsListLineValid(line); }

}  // namespace

std::string WithAutoVolume(std::string_view line, int offset) {
  const std::size_t first = line.find('\t');
  if (first == std::string_view::npos) return std::string(line);
  const std::size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos) return std::string(line);
  const std::size_t third = line.find('\t', second + 1);
  if (third == std::string_view::npos) return std::string(line);
  // For "A\tB\t+0\t1" and offset 2, second is 3 and third is 6: the first four bytes stay, "+2"
  // follows, and the rest starts again at the third TAB.
  std::string out(line.substr(0, second + 1));
  out += FormatAutoVolume(offset);
  out += line.substr(third);
  // A line the new text would take past 255 bytes would lose its end at the next load.
  if (out.size() > kShortStringMax && out.size() > line.size()) return std::string(line);
  return out;
}

std::vector<std::string> ListFileSongPaths(std::string_view bytes) {
  std::vector<std::string> paths;
  ForEachLine(bytes, [&](std::size_t start, std::size_t length) {
    const std::string_view line = bytes.substr(start, length);
    if (!IsEntry(line)) return;
    PlayListEntry entry;
    ParseListLine(line, entry);
    paths.push_back(entry.Path);
  });
  return paths;
}

std::string WithAutoVolumes(std::string_view bytes,
                            const std::function<std::optional<int>(std::string_view path)>& offsetOf) {
  std::string out;
  out.reserve(bytes.size() + 64);
  std::size_t copied = 0;
  ForEachLine(bytes, [&](std::size_t start, std::size_t length) {
    const std::string_view line = bytes.substr(start, length);
    if (!IsEntry(line)) return;
    PlayListEntry entry;
    ParseListLine(line, entry);
    const std::optional<int> offset = offsetOf(entry.Path);
    if (!offset) return;
    // copied is where the last rewritten line ended, so this brings over in one piece the line
    // ends and untouched lines since then.
    out += bytes.substr(copied, start - copied);
    out += WithAutoVolume(line, *offset);
    copied = start + length;
  });
  out += bytes.substr(copied);
  return out;
}

}  // namespace lyran
