// Writing measured volume offsets into play list lines and files: only the AutoVolume
// field changes, written as the editor writes it ("+2", "-1"); every other byte of the
// line, and of the file, stays as it was. Pure functions; any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyran {

// The line with its third field replaced by FormatAutoVolume(offset); a line with fewer
// than three TAB bytes, or one that the new field would take past 255 bytes (the song
// keeps its offset), comes back unchanged.
std::string WithAutoVolume(std::string_view line, int offset);

// The paths of the entries of a list file's bytes: its well-formed lines (as the loader
// takes them: a line ends at CR, LF or CR LF, a Ctrl-Z ends the text, a line longer than
// 255 bytes is not taken), in file order.
std::vector<std::string> ListFileSongPaths(std::string_view bytes);

// The file's bytes with each well-formed line whose path `offsetOf` gives an offset for
// rewritten by WithAutoVolume; line ends, other lines and whatever follows a Ctrl-Z are
// kept byte for byte.
std::string WithAutoVolumes(std::string_view bytes,
                            const std::function<std::optional<int>(std::string_view path)>& offsetOf);

}  // namespace lyran
