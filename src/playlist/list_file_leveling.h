// Volume offsets measured for every entry of a list file, written into that file:
// the command line's --measure-loudness. The file is read again just before it is
// written, and only the AutoVolume fields of the measured songs change, so that the
// rest of it stays byte for byte as it then is. Runs on the calling thread.
#pragma once

#include <functional>
#include <string>

#include "playlist/song_leveler.h"

namespace lyran {

struct ListFileLeveling {
  int songs = 0;     // distinct songs in the file
  int changed = 0;   // lines given a measured offset
  LevelingOutcome outcome;
};

// Throws FileReadError when the file cannot be read, std::runtime_error when it cannot
// be written. beforeWrite runs right before the file is written (only when something
// changes) and may throw to leave it as it is.
ListFileLeveling LevelListFile(const std::string& cp932ListPath, SongLeveler& leveler,
                               const std::function<void()>& beforeWrite = {});

}  // namespace lyran
