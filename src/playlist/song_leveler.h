// SongLeveler: volume offsets chosen from how loud the songs sound, for the list page's
// 音量測定 and the command line's --measure-loudness. The list code hands over the paths
// and writes what comes back; the measuring (threads, synths, the wait and its cancel)
// is the leveler's. player/ implements it. Called on the thread that owns the list.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lyran {

struct LevelingOutcome {
  // One per path: the new offset (-5..+5), or nullopt where the song keeps its own
  // (silent, failed, or not measured before a cancel).
  std::vector<std::optional<int>> offsets;
  // The files that could not be read or played, each as a message naming it (CP932).
  std::vector<std::string> failed;
  bool cancelled = false;
};

class SongLeveler {
 public:
  virtual ~SongLeveler() = default;
  // Measures the songs (CP932 paths) and returns once done or cancelled. Throws
  // std::runtime_error (UTF-8) when nothing can be measured at all.
  virtual LevelingOutcome Level(const std::vector<std::string>& cp932Paths) = 0;
};

}  // namespace lyran
