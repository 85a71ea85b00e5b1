// The play list window's line of each queue line: the rank letter, volume offset and
// title of a list entry, the numbered path of a directory run, or the bare path of a
// single play. Made when a row is shown, never stored. Any thread; pure.
#pragma once

#include <string>
#include <string_view>

namespace lyran {

enum class QueueLineForm {
  ListEntry,      // list, PROG and ARTS runs
  NumberedPath,   // EASY runs
  Path,           // single play
};

// The line of a list or ARTS queue line: the rank's letter of "LMSR", a space, the
// AutoVolume text, a space and the title (with any NewMark it kept).
std::string ListDisplayLine(std::string_view queueLine);

// The window's line for queue line `row` (from 0), cut to 255 bytes. Never throws: a rank
// that is not a number (the queue builders let none through) shows as "?".
std::string QueueDisplayLine(QueueLineForm form, int row, std::string_view queueLine);

}  // namespace lyran
