// Volume offsets from measured loudness: every song as loud as the typical one of those
// measured (their median), at the reference level the volume text (INITVOL) holds. A
// level is worth what the device value table makes of it on the synth's output, so the
// offset is the step of the real table, not of an even dB scale. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "player/loudness_meter.h"

namespace lyran {

inline constexpr int kMinAutoVolume = -5;
inline constexpr int kMaxAutoVolume = 5;

// The median loudness of the measured songs; nullopt when none was measured.
std::optional<double> MedianLoudness(const std::vector<SongLoudness>& songs);

// The gain (dB) of a level with volumeText's fine part, as the synth's output stage
// applies it. Throws as VolumeValue does on a fine part that is not hexadecimal.
double LevelGainDb(int level, const std::string& volumeText);

// The offset (-5..+5) whose level, at the reference level of volumeText and clamped to
// 0..9 as the song start clamps it, brings a song of loudness `lufs` nearest to
// `targetLufs` heard at the reference level; of offsets that come as near, the smallest.
int OffsetForLoudness(double lufs, double targetLufs, const std::string& volumeText);

// An offset for each measured song; nullopt for the others (silent, failed, not
// measured), which keep theirs.
std::vector<std::optional<int>> ChooseLoudnessOffsets(const std::vector<SongLoudness>& songs,
                                                      const std::string& volumeText);

}  // namespace lyran
