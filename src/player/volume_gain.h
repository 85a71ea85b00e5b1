// The two linear gains a 32-bit device volume stands for: the low word for the left
// channel, the high word for the right, 0xFFFF being the synth's own level. The synth's
// output stage applies them; the loudness leveling weighs a level by them. Any thread.
#pragma once

#include <cmath>
#include <cstdint>

namespace lyran {

inline float LeftGain(uint32_t volume) { return float(volume & 0xFFFFu) / 65535.0f; }
inline float RightGain(uint32_t volume) { return float(volume >> 16) / 65535.0f; }

// What the volume does to a stereo signal's loudness, in dB (the mean power of the two
// channels' gains): 0 for 0xFFFFFFFF.
inline double VolumeGainDb(uint32_t volume) {
  const double left = LeftGain(volume), right = RightGain(volume);
  return 10.0 * std::log10((left * left + right * right) / 2.0);
}

}  // namespace lyran
