// The clean file's events as a MIDI port device sends them: the tracks merged in time
// order (at one tick, track by track), times by the tempo map of every track, tempo
// events not sent, a SysEx whole from F0 to F7.
#include "player/smf_timeline.h"

#include <gtest/gtest.h>

#include "player/smf_reader.h"
#include "support/midi_file.h"

namespace lyran::test {
namespace {

std::vector<TimedMidiEvent> Timeline(const std::string& file) { return SmfTimeline(ReadStandardMidiFile(file).bytes); }

std::string Tempo(uint32_t delta, uint32_t micros) {
  return Ev(delta, {0xFF, 0x51, 0x03, int(micros >> 16) & 0xFF, int(micros >> 8) & 0xFF, int(micros) & 0xFF});
}

TEST(SmfTimeline, MergesTracksInTimeOrderWithTheTempoMapOfEveryTrack) {
  // 480 ticks a quarter; 0.5 s a quarter, then 0.25 s from tick 480 on (set in track 1).
  const std::string tempo = Tempo(0, 500000) + Tempo(480, 250000) + EndOfTrack();
  const std::string notes = Ev(0, {0x90, 60, 100}) + Ev(480, {0x80, 60, 0}) + Ev(480, {0xB0, 7, 90}) + EndOfTrack();
  const std::string other = Ev(480, {0xC1, 5}) + Ev(240, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}) + EndOfTrack();
  const auto t = Timeline(Header(1, 3) + Track(tempo) + Track(notes) + Track(other));
  const std::vector<std::pair<int64_t, std::string>> expected = {
      {0, Bytes({0x90, 60, 100})},
      {500000, Bytes({0x80, 60, 0})},  // same tick as the program change: track 2 before track 3
      {500000, Bytes({0xC1, 5})},
      {625000, Bytes({0xF0, 0x7E, 0x7F, 0xF7})},
      {750000, Bytes({0xB0, 7, 90})},
  };
  ASSERT_EQ(t.size(), expected.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].micros, expected[i].first) << i;
    EXPECT_EQ(t[i].bytes, expected[i].second) << i;
  }
}

TEST(SmfTimeline, TimesStayExactOverALongSong) {
  std::string events;
  for (int i = 0; i < 20000; ++i) events += Ev(i ? 7 : 0, {0x90, 60, 1});
  const auto t = Timeline(OneTrackSong(events + EndOfTrack()));
  // 7 ticks at 500000/480 us a tick: 7291.666 us each, rounded only once.
  EXPECT_EQ(t.back().micros, int64_t(19999 * 7 * 500000.0 / 480 + 0.5));
}

TEST(SmfTimeline, BytesFromElsewhereAreRefused) {
  EXPECT_THROW(SmfTimeline("MThd"), SmfUnplayable);
  EXPECT_THROW(SmfTimeline(Header(0, 1) + "MTrk" + Be32(100) + Ev(0, {0x90})), SmfUnplayable);
}

}  // namespace
}  // namespace lyran::test
