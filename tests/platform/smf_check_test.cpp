// The check that Open makes before the synth's player gets a file: real songs pass,
// and the song's end is found by its tempo map.
#include "platform/smf_check.h"

#include <gtest/gtest.h>

#include "platform/device_fixture.h"

namespace lyran::test {
namespace {

TEST(SmfCheck, EveryRealSongPasses) {
  int songs = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/planetblupi/music")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    SmfFacts facts = CheckStandardMidiFile(bytes);
    EXPECT_GT(facts.tracks, 1);
    EXPECT_GT(facts.lastEventSeconds, 60);
    ++songs;
  }
  EXPECT_GT(songs, 0);
}

TEST(SmfCheck, TheLastEventOfAnyTrackIsTimedByEveryTempoChange) {
  // Track 1 halves the tempo after one beat; track 2 ends three beats in.
  const std::string song = Header(1, 2) + Track(Ev(480, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) + EndOfTrack()) +
                           Track(Ev(0, {0x90, 60, 100}) + Ev(480 * 3, {0x80, 60, 0}) + EndOfTrack());
  SmfFacts facts = CheckStandardMidiFile(song);
  EXPECT_EQ(facts.lastTick, 480 * 3);
  EXPECT_DOUBLE_EQ(facts.lastEventSeconds, 0.5 + 2 * 1.0);
}

TEST(SmfCheck, ChunksOfOtherKindsAreSkipped) {
  const std::string song = Header(0, 1) + "XFIH" + Be32(4) + "abcd" + Track(Ev(96, {0x90, 60, 1}) + EndOfTrack());
  EXPECT_EQ(CheckStandardMidiFile(song).lastTick, 96);
}

}  // namespace
}  // namespace lyran::test
