// The volume measurement with the real synth: generated songs that differ only in
// velocity or channel volume get offsets in their order and, played at those offsets,
// sound within one level step of each other; a real song and the same song at half its
// velocities; files that cannot be played are named and skipped, silent ones keep their
// offset; a cancel writes the songs measured by then into the list file and leaves
// every other byte of it as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "core/cp932.h"
#include "device_fixture.h"
#include "platform/synth_loudness_meter.h"
#include "player/loudness_leveler.h"
#include "player/loudness_offsets.h"
#include "player/smf_reader.h"
#include "player/volume_control.h"
#include "playlist/list_file_leveling.h"
#include "playlist/list_offsets.h"

namespace lyran {
namespace {

using test::Ev;

// Reference level 5, where offsets reach levels 0 to 9 both ways.
constexpr char kInitVol[] = "7FFF7FFF";

// Waits by polling, as the program's waits do; `cancelAt` songs done, it cancels.
class PollingWait : public LoudnessWait {
 public:
  explicit PollingWait(int cancelAt = -1) : cancelAt_(cancelAt) {}
  void Wait(LoudnessRun& run) override {
    while (!run.Finished()) {
      if (cancelAt_ >= 0 && run.Done() >= cancelAt_) run.Cancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  int cancelAt_;
};

MeterSound TestSound() { return {test::kTestSoundFont, true}; }

// Half-second piano chords, `beats` of them: `velocity` on every note, `volume` as the
// channel volume.
std::string Chords(int velocity, int volume, int beats = 8) {
  std::string events = Ev(0, {0xC0, 0}) + Ev(0, {0xB0, 7, volume});
  for (int bar = 0; bar < beats; ++bar) {
    const int root = 48 + (bar % 4) * 2;
    events += Ev(0, {0x90, root, velocity}) + Ev(0, {0x90, root + 4, velocity}) + Ev(0, {0x90, root + 7, velocity});
    events += Ev(360, {0x80, root, 0}) + Ev(0, {0x80, root + 4, 0}) + Ev(0, {0x80, root + 7, 0});
    events += Ev(0, {0x90, root + 12, velocity}) + Ev(120, {0x80, root + 12, 0});
  }
  return test::OneTrackSong(events + test::EndOfTrack());
}

// The song with every note's velocity halved (the clean file has no running status).
std::string HalvedVelocities(const std::string& smf) {
  std::string out = ReadStandardMidiFile(smf).bytes;
  std::size_t at = 14;
  auto vlq = [&] {
    uint32_t v = 0;
    while (static_cast<unsigned char>(out[at]) & 0x80) v = (v << 7) | (out[at++] & 0x7F);
    return (v << 7) | (out[at++] & 0x7F);
  };
  while (at + 8 <= out.size()) {
    const std::size_t end = at + 8 + ((uint32_t(uint8_t(out[at + 4])) << 24) | (uint32_t(uint8_t(out[at + 5])) << 16) |
                                      (uint32_t(uint8_t(out[at + 6])) << 8) | uint8_t(out[at + 7]));
    at += 8;
    while (at < end) {
      vlq();
      const auto status = static_cast<unsigned char>(out[at++]);
      if (status == 0xFF) {
        ++at;
        at += vlq();
      } else if (status == 0xF0 || status == 0xF7) {
        at += vlq();
      } else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) {
        at += 1;
      } else {
        if ((status & 0xF0) == 0x90 && out[at + 1] != 0) out[at + 1] = char(std::max(1, out[at + 1] / 2));
        at += 2;
      }
    }
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The songs levelled on `threads` workers, at reference level 5.
LevelingOutcome Level(const std::vector<std::string>& paths, int threads = 4, int cancelAt = -1) {
  AppState st;
  st.settings.INITVOL = kInitVol;
  SynthLoudnessMeters meters(TestSound, false);
  PollingWait wait(cancelAt);
  LoudnessLeveler leveler(st, meters, wait, threads);
  return leveler.Level(paths);
}

// The loudness of a song heard at a level (through the output stage's gain).
double HeardAt(const std::string& path, int level) {
  SynthLoudnessMeter meter(TestSound());
  meter.SetVolume(VolumeValue(level, kInitVol));
  std::atomic<bool> never{false};
  const SongLoudness heard = meter.Measure(path, never);
  EXPECT_EQ(heard.kind, SongLoudness::Kind::Measured) << path;
  return heard.lufs;
}

struct Spread {
  double before, after, step;
};

// How far apart the songs sound at the reference level and at their offsets, and the
// largest level step between the levels they play at.
Spread SpreadOf(const std::vector<std::string>& paths, const std::vector<std::optional<int>>& offsets) {
  const int reference = DecodeVolumeLevel(kInitVol);
  std::vector<double> before, after;
  int low = 9, high = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const int level = std::clamp(reference + offsets[i].value_or(0), 0, 9);
    low = std::min(low, level);
    high = std::max(high, level);
    before.push_back(HeardAt(paths[i], reference));
    after.push_back(HeardAt(paths[i], level));
  }
  double step = 0;
  for (int level = std::max(0, low - 1); level < std::min(9, high + 1); ++level)
    step = std::max(step, LevelGainDb(level + 1, kInitVol) - LevelGainDb(level, kInitVol));
  auto width = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end()); };
  return {width(before), width(after), step};
}

TEST(LoudnessMeterTest, SongsThatDifferOnlyInVelocityOrVolumeComeOutEven) {
  test::TempDir dir;
  const int values[] = {127, 100, 80, 64, 50};
  for (const char* kind : {"velocity", "channel volume"}) {
    SCOPED_TRACE(kind);
    std::vector<std::string> paths;
    for (int v : values) {
      const bool velocity = kind[0] == 'v';
      paths.push_back(dir.Write(std::string(kind).substr(0, 1) + std::to_string(v) + ".mid",
                                Chords(velocity ? v : 100, velocity ? 100 : v)));
    }
    const LevelingOutcome outcome = Level(paths);
    ASSERT_EQ(outcome.offsets.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) ASSERT_TRUE(outcome.offsets[i]) << paths[i];
    // Quieter songs never get less, the loudest goes down and the quietest up.
    for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_GE(*outcome.offsets[i], *outcome.offsets[i - 1]);
    EXPECT_LT(*outcome.offsets.front(), 0);
    EXPECT_GT(*outcome.offsets.back(), 0);
    EXPECT_EQ(*outcome.offsets[2], 0);   // the median song is the target
    const Spread spread = SpreadOf(paths, outcome.offsets);
    std::printf("%s: offsets", kind);
    for (const auto& o : outcome.offsets) std::printf(" %+d", *o);
    std::printf("; loudness spread before %.2f dB, after %.2f dB (largest step there %.2f dB)\n", spread.before,
                spread.after, spread.step);
    EXPECT_LE(spread.after, spread.step);
    EXPECT_LT(spread.after, spread.before / 2);
  }
}

TEST(LoudnessMeterTest, TheQuieterTakeOfARealSongGetsTheHigherOffset) {
  test::TempDir dir;
  const std::string song = ReadFile(test::kRealSong);
  ASSERT_FALSE(song.empty());
  const std::vector<std::string> paths = {dir.Write("loud.mid", song), dir.Write("quiet.mid", HalvedVelocities(song))};
  const LevelingOutcome outcome = Level(paths, 2);
  ASSERT_TRUE(outcome.offsets[0] && outcome.offsets[1]);
  std::printf("real song %+d, at half its velocities %+d\n", *outcome.offsets[0], *outcome.offsets[1]);
  EXPECT_GT(*outcome.offsets[1], *outcome.offsets[0]);
  EXPECT_TRUE(outcome.failed.empty());
}

TEST(LoudnessMeterTest, UnplayableFilesAreNamedAndSilentOnesKeepTheirOffset) {
  test::TempDir dir;
  const std::vector<std::string> paths = {
      dir.Write("song.mid", Chords(100, 100)),
      dir.PathOf("missing.mid"),
      dir.Write("garbage.mid", "this is no MIDI file at all"),
      // Set-up messages alone, and notes at channel volume 0: nothing is heard.
      dir.Write("setup.mid", test::OneTrackSong(Ev(0, {0xB0, 7, 100}) + test::EndOfTrack(960))),
      dir.Write("mute.mid", Chords(100, 0)),
      dir.Write("song2.mid", Chords(64, 100)),
  };
  const LevelingOutcome outcome = Level(paths);
  EXPECT_TRUE(outcome.offsets[0] && outcome.offsets[5]);
  for (int i : {1, 2, 3, 4}) EXPECT_FALSE(outcome.offsets[static_cast<std::size_t>(i)]) << paths[i];
  ASSERT_EQ(outcome.failed.size(), 2u);
  EXPECT_NE(Cp932ToUtf8(outcome.failed[0]).find("missing.mid"), std::string::npos) << Cp932ToUtf8(outcome.failed[0]);
  EXPECT_NE(Cp932ToUtf8(outcome.failed[1]).find("garbage.mid"), std::string::npos) << Cp932ToUtf8(outcome.failed[1]);
}

TEST(LoudnessMeterTest, ACancelWritesWhatWasMeasuredAndLeavesTheRestOfTheFile) {
  test::TempDir dir;
  std::vector<std::string> paths;
  // Songs long enough that the third is still rendering when the wait cancels.
  for (int v : {127, 90, 64, 100, 50})
    paths.push_back(dir.Write("s" + std::to_string(v) + ".mid", Chords(v, 100, 240)));
  // Lines the loader would set aside, LF and CR ends, a last line without an end and a
  // tail after Ctrl-Z all stay as they are.
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < paths.size(); ++i) lines.push_back("!1 s" + std::to_string(i) + "\t" + paths[i] + "\t0\t1");
  const std::string file = lines[0] + "\r\n" + "not a line\r\n" + lines[1] + "\n" + lines[2] + "\r" + lines[3] +
                           "\r\n" + lines[4] + "\x1A" + "tail\t" + paths[0] + "\t0\t1";
  const std::string list = dir.Write("LYRAN.DT0", file);

  AppState st;
  st.settings.INITVOL = kInitVol;
  SynthLoudnessMeters meters(TestSound, false);
  PollingWait wait(2);
  LoudnessLeveler leveler(st, meters, wait, 1);   // one worker: the first two songs, then the cancel
  const ListFileLeveling done = LevelListFile(list, leveler);

  EXPECT_TRUE(done.outcome.cancelled);
  EXPECT_EQ(done.songs, 5);
  EXPECT_EQ(done.changed, 2);
  const std::string after = ReadFile(list);
  const std::string expected = WithAutoVolume(lines[0], *done.outcome.offsets[0]) + "\r\n" + "not a line\r\n" +
                               WithAutoVolume(lines[1], *done.outcome.offsets[1]) + "\n" + lines[2] + "\r" +
                               lines[3] + "\r\n" + lines[4] + "\x1A" + "tail\t" + paths[0] + "\t0\t1";
  EXPECT_EQ(after, expected);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_FALSE(done.outcome.offsets[i]);
}

}  // namespace
}  // namespace lyran
