// LoudnessLeveler: the list's songs measured on a worker thread per core, then each
// given the offset that makes it as loud as the median of them at the reference level
// of INITVOL. While the workers run, the wait shows "n / total" and may cancel; the
// songs measured by then get their offsets. Made and called on one thread (the UI
// thread in the program, main() on the command line).
#pragma once

#include <string>

#include "core/app_state.h"
#include "player/loudness_meter.h"
#include "player/loudness_run.h"
#include "playlist/song_leveler.h"

namespace lyran {

// How the caller waits for a run: it returns once run.Finished(), having called
// run.Cancel() when the user asked; the caller's own work (an event loop, the music)
// goes on meanwhile.
class LoudnessWait {
 public:
  virtual ~LoudnessWait() = default;
  virtual void Wait(LoudnessRun& run) = 0;
};

class LoudnessLeveler final : public SongLeveler {
 public:
  // volumeText: INITVOL as it is at each Level (read then, not kept).
  LoudnessLeveler(const AppState& st, LoudnessMeters& meters, LoudnessWait& wait, int threads = LoudnessRun::Cores())
      : st_(st), meters_(meters), wait_(wait), threads_(threads) {}

  LevelingOutcome Level(const std::vector<std::string>& cp932Paths) override;

 private:
  const AppState& st_;
  LoudnessMeters& meters_;
  LoudnessWait& wait_;
  int threads_;
};

}  // namespace lyran
