#include "player/loudness_leveler.h"

#include <stdexcept>

#include "core/cp932.h"
#include "player/loudness_offsets.h"
#include "player/volume_control.h"

namespace lyran {

LevelingOutcome LoudnessLeveler::Level(const std::vector<std::string>& cp932Paths) {
  LevelingOutcome outcome;
  if (cp932Paths.empty()) return outcome;
  // A fine part that is not hexadecimal fails here, before anything is rendered.
  LevelGainDb(DecodeVolumeLevel(st_.settings.INITVOL), st_.settings.INITVOL);
  meters_.Prepare();
  LoudnessRun run(cp932Paths, meters_, threads_);
  wait_.Wait(run);
  // A wait that ended early (the program quits) ends the run with it.
  if (!run.Finished()) run.Cancel();
  run.Join();
  if (!run.MeterError().empty()) throw std::runtime_error("音量を測れません: " + run.MeterError());
  outcome.cancelled = run.Cancelled();
  outcome.offsets = ChooseLoudnessOffsets(run.Results(), st_.settings.INITVOL);
  for (const SongLoudness& song : run.Results())
    if (song.kind == SongLoudness::Kind::Failed) outcome.failed.push_back(Sjis(song.error));
  return outcome;
}

}  // namespace lyran
