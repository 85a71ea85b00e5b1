// Offsets from measured loudness through the device value table: the median as the
// target, the uneven steps of the table (levels 3 to 9 step by two digits), the clamp
// at level 9 and 0 as the song start clamps, and the songs that keep their offset.
#include "player/loudness_offsets.h"

#include <gtest/gtest.h>

namespace lyran {
namespace {

using Kind = SongLoudness::Kind;

TEST(LoudnessOffsets, TheLevelNearestTheTargetThroughTheDeviceTable) {
  // Gains of the default fine part FFF: level 9 0 dB, 8 -1.2, 7 -2.5, 6 -4.1, 5 -6.0,
  // 4 -8.5, 3 -12.0, 2 -14.6, 1 -18.1, 0 -24.1.
  struct Case {
    const char* initVol;
    double lufs, target;
    int offset;
  } cases[] = {
      {"BFFFBFFF", -23.0, -23.0, 0},
      {"BFFFBFFF", -17.0, -23.0, -3},   // 6 dB over: level 4 (-6.0 from 7) beats 5 (-3.5)
      {"BFFFBFFF", -20.0, -23.0, -2},   // 3 dB over: level 5 (-3.5)
      {"BFFFBFFF", -21.5, -23.0, -1},   // 1.5 dB over: level 6 (-1.6)
      {"BFFFBFFF", -25.0, -23.0, +2},   // 2 dB under: level 9 (+2.5) beats 8 (+1.3)
      {"BFFFBFFF", -40.0, -23.0, +2},   // far under: level 9 is the most, +3..+5 add nothing
      {"BFFFBFFF", 0.0, -23.0, -5},     // far over: level 2, as far as -5 goes
      {"3FFF3FFF", -10.0, -23.0, -3},   // from 3 down by single digits: level 0 (-12.0)
      {"3FFF3FFF", -35.0, -23.0, +5},   // level 8 (+10.9) beats 9 (+12.0) for 12 dB
      {"7FFF7FFF", -29.0, -23.0, +4},   // level 9 (+6.0)
  };
  for (const Case& c : cases)
    EXPECT_EQ(OffsetForLoudness(c.lufs, c.target, c.initVol), c.offset) << c.initVol << " " << c.lufs;
}

TEST(LoudnessOffsets, TheMedianOfTheMeasuredSongsIsTheTarget) {
  const std::vector<SongLoudness> songs = {
      {Kind::Measured, -14.0}, {Kind::Silent}, {Kind::Measured, -23.0}, {Kind::Failed, 0, "x"},
      {Kind::Measured, -26.0}, {Kind::NotMeasured},
  };
  EXPECT_EQ(MedianLoudness(songs), -23.0);
  const std::vector<std::optional<int>> offsets = ChooseLoudnessOffsets(songs, "BFFFBFFF");
  // 9 dB over: level 3 (-9.5 from 7); 3 dB under: level 9 (+2.5).
  const std::vector<std::optional<int>> expected = {-4, std::nullopt, 0, std::nullopt, +2, std::nullopt};
  EXPECT_EQ(offsets, expected);
  EXPECT_EQ(MedianLoudness({{Kind::Measured, -20.0}, {Kind::Measured, -30.0}}), -25.0);
  EXPECT_EQ(MedianLoudness({{Kind::Silent}}), std::nullopt);
  EXPECT_EQ(ChooseLoudnessOffsets({{Kind::Silent}}, "BFFFBFFF"), std::vector<std::optional<int>>(1));
}

TEST(LoudnessOffsets, AFinePartThatIsNoNumberIsAnError) {
  EXPECT_THROW(OffsetForLoudness(-20.0, -23.0, "BXYZBFFF"), std::runtime_error);
}

}  // namespace
}  // namespace lyran
