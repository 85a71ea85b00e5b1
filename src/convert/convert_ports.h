// What single play and the converters need from the outside world, as small interfaces
// they own: the file tests, starting a converter and hearing of its end, the choice of
// the target directory, and the start of single play. platform/ and ui/ implement them,
// tests fake them. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lyran {

// The file tests of a conversion; paths are CP932.
class FileProbe {
 public:
  virtual ~FileProbe() = default;
  // A regular file that can be found (a link to one counts).
  virtual bool Exists(const std::string& path) = 0;
  // A regular file that this user may run.
  virtual bool IsExecutable(const std::string& path) = 0;
};

// How a started program ended.
struct ProgramEnd {
  bool signalled = false;   // ended by a signal; `code` is then the signal's number
  int code = 0;             // the exit status otherwise
  bool Succeeded() const { return !signalled && code == 0; }
};

// Starts outside programs and tells when each has ended.
class ProgramRunner {
 public:
  using EndHandler = std::function<void(ProgramEnd)>;
  virtual ~ProgramRunner() = default;
  // words[0] is the program (a path, or a bare name found by the system's program
  // search), the others its arguments, all CP932; no shell stands between. Returns at
  // once: false when the program could not be started (onEnd then never runs); else
  // onEnd runs once on the UI thread after the program has ended, never inside Start.
  virtual bool Start(const std::vector<std::string>& words, EndHandler onEnd) = 0;
};

// The conversion target dialog, shown modally with its two panels showing a blank and
// LST0DIR, a blank and LST1DIR. The answer is in AppState::DirectoryChoice, which the
// caller empties first: "0", "1", a directory without its trailing "/" (the root stays
// "/"), or empty when the user cancelled.
class TargetDirectoryChooser {
 public:
  virtual ~TargetDirectoryChooser() = default;
  virtual void ChooseTargetDirectory() = 0;
};

// Single play of one file: the current run stops, the file becomes the whole queue and
// starts, with single play's own messages when it is missing or not playable.
class SinglePlayStart {
 public:
  virtual ~SinglePlayStart() = default;
  virtual void PlayAlone(const std::string& path) = 0;
};

}  // namespace lyran
