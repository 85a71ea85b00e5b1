// Building the list line of a new or rewritten entry so that the next load takes it back
// whole: a title too long for the line is cut on a character boundary, and a path that
// leaves no room, or holds bytes a list line cannot carry, is refused with a text that
// names the file. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyran {

// The longest prefix of a CP932 text of at most `room` bytes that does not split a
// double-byte character.
std::string CutOnCharacter(std::string_view text, std::size_t room);

// Title, TAB, Path, TAB, AutoVolume, TAB, PreferenceRank within 255 bytes, the title cut
// on a character boundary where needed; nullopt when the other fields alone pass 255.
std::optional<std::string> FitEntryLine(std::string_view title, std::string_view path,
                                        std::string_view autoVolume, std::string_view rank);

// Why a path cannot go into a list line (a TAB or another byte below 0x20 would break
// the line; a path over 255 bytes cannot be kept), as a CP932 message that names the
// file; nullopt when it can.
std::optional<std::string> ListPathProblem(std::string_view cp932Path);
// The message for a path that leaves no room in the line.
std::string PathTooLongMessage(std::string_view cp932Path);
// A CP932 text with every byte below 0x20 removed.
std::string WithoutControlBytes(std::string_view text);

}  // namespace lyran
