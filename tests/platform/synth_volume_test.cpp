// The output volume on the real synth's samples: linear gains per channel, low word
// left and high word right, changed without a jump.
#include "platform/synth_volume.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/device_fixture.h"

namespace lyran::test {
namespace {

// The same song pulled through a fresh device at one volume: identical samples, but
// for the gain.
struct Take {
  explicit Take(uint32_t volume, double seconds = 1.0) : device(PulledConfig(), queue.Poster()), volume(device) {
    EXPECT_TRUE(this->volume.SetVolume(0, volume));
    device.SetFileName(dir.Write("chord.mid", Chord(480 * 4)));
    device.Open();
    device.Play();
    audio = Pull(device, queue, int(seconds * device.SampleRate()));
  }
  PostQueue queue;
  FluidSequencer device;
  SynthVolume volume;
  TempDir dir;
  Audio audio;
};

double SumAbs(const std::vector<float>& s, size_t from) {
  double sum = 0;
  for (size_t i = from; i < s.size(); ++i) sum += std::abs(s[i]);
  return sum;
}

TEST(SynthVolume, OneDeviceWhoseVolumeIsReadAndSet) {
  PostQueue queue;
  FluidSequencer device(PulledConfig(), queue.Poster());
  SynthVolume volume(device);
  EXPECT_EQ(volume.NumDevs(), 1);
  uint32_t value = 0;
  EXPECT_TRUE(volume.GetVolume(0, value));
  EXPECT_TRUE(volume.SetVolume(0, 0xBFFFBFFF));
  EXPECT_TRUE(volume.GetVolume(0, value));
  EXPECT_EQ(value, 0xBFFFBFFFu);
  EXPECT_FALSE(volume.GetVolume(1, value));
  EXPECT_FALSE(volume.SetVolume(1, 0));
}

TEST(SynthVolume, GainsAreLinearPerChannel) {
  Take full(0xFFFFFFFF), half(0x7FFF7FFF), leftOnly(0x0000FFFF);
  const size_t settled = OutputGain::kRampFrames;
  ASSERT_GT(SumAbs(full.audio.left, settled), 1.0);
  EXPECT_NEAR(SumAbs(half.audio.left, settled) / SumAbs(full.audio.left, settled), 0.5, 0.005);
  EXPECT_NEAR(SumAbs(half.audio.right, settled) / SumAbs(full.audio.right, settled), 0.5, 0.005);
  EXPECT_EQ(leftOnly.audio.PeakRight(settled), 0.0);
  EXPECT_NEAR(SumAbs(leftOnly.audio.left, settled) / SumAbs(full.audio.left, settled), 1.0, 1e-6);
}

// A change while a song plays glides from the old gain to the new over a few
// milliseconds instead of jumping.
TEST(SynthVolume, AChangeGlidesWithoutAJump) {
  Take reference(0xFFFFFFFF, 0.5);
  PostQueue queue;
  TempDir dir;
  FluidSequencer device(PulledConfig(), queue.Poster());
  SynthVolume volume(device);
  device.SetFileName(dir.Write("chord.mid", Chord(480 * 4)));
  device.Open();
  device.Play();
  Audio before = Pull(device, queue, int(0.25 * device.SampleRate()));
  volume.SetVolume(0, 0x00000000);
  Audio after = Pull(device, queue, int(0.25 * device.SampleRate()));
  const size_t at = before.left.size();
  double largestStep = 0;
  for (size_t i = 0; i < OutputGain::kRampFrames; ++i) {
    const double ref = reference.audio.left[at + i];
    if (std::abs(ref) < 1e-3) continue;
    const double gain = after.left[i] / ref;
    EXPECT_GE(gain, -1e-3);
    EXPECT_LE(gain, 1.0 + 1e-3);
    if (i > 0 && std::abs(reference.audio.left[at + i - 1]) >= 1e-3)
      largestStep = std::max(largestStep, std::abs(gain - after.left[i - 1] / reference.audio.left[at + i - 1]));
  }
  EXPECT_LT(largestStep, 0.02);
  EXPECT_EQ(after.PeakLeft(OutputGain::kRampFrames), 0.0);
}

}  // namespace
}  // namespace lyran::test
