// A song handed to the program from outside (the command line, a second start, the
// desktop's player controls), played at once in single play. UI thread, inside the error
// guard: a name the program cannot hold is refused with an error.
#pragma once

#include <QString>

#include "convert/convert_ports.h"

namespace lyran {

// Plays the file (an absolute UTF-8 path) in single play. Throws std::runtime_error,
// before anything stops, when its name has no Shift-JIS form.
void PlayRequestedSong(SinglePlayStart& singlePlay, const QString& path);

}  // namespace lyran
