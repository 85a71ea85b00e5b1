// The MIDI files of one directory as the auto add scans them: every entry whose name ends
// in ".MID" (letter case ignored), whatever kind of entry it is, in the order the file
// system gives them; subdirectories are not searched. UI thread (it runs inside a click).
#pragma once

#include <string>
#include <vector>

namespace lyran {

struct MidiDirectoryScan {
  std::vector<std::string> paths;     // CP932 full paths
  std::vector<std::string> skipped;   // CP932 messages naming entries that cannot be listed
};

// `cp932Dir` with or without its trailing "/". Names without a CP932 form are skipped
// with a message. Throws std::runtime_error naming the directory when it cannot be read.
MidiDirectoryScan ScanMidiFiles(const std::string& cp932Dir);

}  // namespace lyran
