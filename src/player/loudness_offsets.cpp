/*
 * Turns measured loudness into volume offsets: the median of the measured songs is the target, and
 * each measured song gets the offset whose gain brings it nearest to that target. Results match
 * the songs index by index, and nothing is kept between calls.
 */
#include "player/loudness_offsets.h"

#include <algorithm>
#include <cmath>

#include "player/volume_control.h"
#include "player/volume_gain.h"

namespace lyran {

std::optional<double> MedianLoudness(const std::vector<SongLoudness>& songs) {
  std::vector<double> measured;
  for (const SongLoudness& song : songs)
    if (song.kind == SongLoudness::Kind::Measured) measured.push_back(song.lufs);
  if (measured.empty()) return std::nullopt;
  std::sort(measured.begin(), measured.end());
  const std::size_t middle = measured.size() / 2;
  if (measured.size() % 2 == 1) return measured[middle];
  // An even count has no middle song: -20 and -14 give -17.
  return (measured[middle - 1] + measured[middle]) / 2.0;
}

double LevelGainDb(int level, const std::string& volumeText) { return VolumeGainDb(VolumeValue(level, volumeText)); }

int OffsetForLoudness(double lufs, double targetLufs, const std::string& volumeText) {
  const int reference = DecodeVolumeLevel(volumeText);
  const double wanted = targetLufs + LevelGainDb(reference, volumeText);
  int best = 0;
  double bestMiss = INFINITY;
  // From 0 outwards, so that of offsets that come as near the smallest wins.
  for (int step = 0; step <= kMaxAutoVolume; ++step) {
    for (int offset : {step, -step}) {
      // At reference 8 the offsets +1 to +5 all clamp to level 9 and miss alike, so of these only
      // +1 can win.
      const int level = std::clamp(reference + offset, 0, kMaxVolumeLevel);
      const double miss = std::fabs(lufs + LevelGainDb(level, volumeText) - wanted);
      // The margin stops rounding noise from replacing an earlier, smaller offset; on a tie within
      // one step, the positive offset stays.
      if (miss < bestMiss - 1e-9) {
        bestMiss = miss;
        best = offset;
      }
    }
  }
  return best;
}

std::vector<std::optional<int>> ChooseLoudnessOffsets(const std::vector<SongLoudness>& songs,
                                                      const std::string& volumeText) {
  std::vector<std::optional<int>> offsets(songs.size());
  const std::optional<double> target = MedianLoudness(songs);
  if (!target) return offsets;
  for (std::size_t i = 0; i < songs.size(); ++i)
    if (songs[i].kind == SongLoudness::Kind::Measured)
      offsets[i] = OffsetForLoudness(songs[i].lufs, *target, volumeText);
  return offsets;
}

}  // namespace lyran
