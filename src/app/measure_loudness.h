// `lyran95 --measure-loudness LIST`: every song of a list file measured as the list
// pages' 音量測定 measures them (a worker thread per core, the SoundFont and effects of
// LYRAN95.INI or LYRAN95_SOUNDFONT, the reference level of INITVOL), the offsets
// written into the file, a progress line on stderr, no bar. A running copy that has the
// file open for editing is asked first and again before the write; it says no, or the
// file is left alone. SIGINT or SIGTERM stops the measuring and writes what was
// measured. Main thread, before any other Qt object.
#pragma once

#include <string>

namespace lyran {

// The exit status: 0 when done, 1 when the file was refused or could not be read or
// written, 130 when stopped by a signal (what was measured is written).
int MeasureLoudnessCommand(int argc, char** argv, const std::string& listFile);

}  // namespace lyran
