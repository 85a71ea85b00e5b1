// A song handed to the program from outside (the command line, a second start, the
// desktop's "open with"), played at once in single play. UI thread, inside the error
// guard: a name the program cannot hold is refused with an error.
#pragma once

#include <QString>

#include "core/app_state.h"

class QAbstractButton;

namespace lyran {

class SongStarter;

// Clicks StopBitBtn, makes the path the only line of the PlayQueue at position 0 with
// no reset signal playing, and starts single play. Throws std::runtime_error, before
// anything stops, when the path (absolute, UTF-8) has no Shift-JIS form.
void PlayRequestedSong(AppState& st, QAbstractButton& stopButton, SongStarter& starter, const QString& path);

}  // namespace lyran
