// Where the program's files are at start: ProgramDir and the directories of the two
// play list files, taken from up to two command-line parameters. Pure; UI thread at start.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"

namespace lyran {

// ProgramDir := programDir (ending in "/"); List0FileDir and List1FileDir := ProgramDir,
// then a non-empty first or second parameter replaces them, with "/" appended when it
// does not end in one. The directories are not tested for existence. Texts are CP932.
void SetStartDirectories(AppState& st, const std::string& programDir, const std::vector<std::string>& parameters);

}  // namespace lyran
