// The path check of the customise page: reads list 0 or list 1 into the working list,
// every line as it stands, and finds the entries whose MIDI file is not there. The
// windows show the outcome; the wait cursor and the count go through ProgressPort.
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"
#include "playlist/progress_port.h"

namespace lyran {

struct PathCheckResult {
  enum class Outcome {
    Unreadable,   // the list file is missing or cannot be read
    Empty,        // the list holds no line
    AllPresent,   // every entry's file is there
    Missing,      // `missing` names the entries whose file is not there
  };
  Outcome outcome = Outcome::Unreadable;
  // Title, " → " and Path of each entry without its file, in working-list order (CP932).
  std::vector<std::string> missing;
};

// A file counts as there when it is a regular file, or a link to one. A line without a
// second TAB has no Path, so nothing could play it: it is reported as its text, TABs
// shown as blanks, " → " and nothing after it.
PathCheckResult CheckListPaths(AppState& st, int list, ProgressPort& progress);

// The text of each outcome but Missing, for its message box (CP932).
std::string PathCheckMessage(PathCheckResult::Outcome outcome);

}  // namespace lyran
