// Choosing another SoundFont while the program runs, with the real synth: the song that
// plays keeps its sound to its end and the next one takes the new SoundFont; a file that
// is no whole SoundFont is refused and the old one keeps playing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/cp932.h"
#include "platform/device_fixture.h"
#include "platform/fluid_sequencer.h"

namespace lyran::test {
namespace {

const char kFluidR3[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Reverb and chorus off: with nothing ringing on from song to song, the same song renders
// the same samples on any device with the same SoundFont.
DeviceConfig Dry(const std::string& soundFont) {
  DeviceConfig config = PulledConfig();
  config.soundFont = soundFont;
  config.effects = false;
  return config;
}

struct Player {
  explicit Player(const std::string& soundFont) : device(Dry(soundFont), queue.Poster()) {
    device.SetSoundFontHandler([this](const SoundFontOutcome& o) { outcomes.push_back(o); });
  }
  void Start(const std::string& path) {
    device.SetFileName(path);
    device.Open();
    device.Play();
  }
  Audio PullSeconds(double seconds) { return Pull(device, queue, int(seconds * device.SampleRate())); }
  // Pulls on (or waits, when nothing plays) until the device reports the outcome; a
  // block every two milliseconds, some five times faster than real time, so that the
  // song still plays when the loader thread is slow.
  Audio PullUntilOutcome(size_t count = 1) {
    Audio audio;
    for (int i = 0; i < 5000 && outcomes.size() < count; ++i) {
      if (device.Mode() == DeviceMode::Playing) {
        Audio more = Pull(device, queue, kBlock);
        audio.left.insert(audio.left.end(), more.left.begin(), more.left.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      } else {
        queue.WaitAndRun(std::chrono::milliseconds(10));
      }
    }
    return audio;
  }

  PostQueue queue;
  FluidSequencer device;
  std::vector<SoundFontOutcome> outcomes;
};

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t shift = 0) {
  double most = 0;
  for (size_t i = 0; i + shift < std::min(a.size(), b.size() + shift); ++i)
    most = std::max(most, double(std::abs(a[i + shift] - b[i])));
  return most;
}

// The least difference from 0.05 s to 0.5 s, with `a` shifted by up to a block: the next
// file may begin a little later in the output than on a fresh device, after what the
// output still sends of the last one and its short fade.
double AlignedDifference(const std::vector<float>& a, const std::vector<float>& b) {
  constexpr size_t kFrom = 2205, kTo = 22050;
  const std::vector<float> part(b.begin() + kFrom, b.begin() + std::min(b.size(), kTo));
  double least = 1e9;
  for (size_t shift = 0; shift <= 2048; ++shift) least = std::min(least, MaxDifference(a, part, kFrom + shift));
  return least;
}

std::vector<float> Render(const std::string& soundFont, const std::string& song, double seconds) {
  Player p(soundFont);
  p.Start(song);
  return p.PullSeconds(seconds).left;
}

TEST(SoundFontSwitch, ASwitchDuringASongChangesTheSoundAtTheNextSongAndNotBefore) {
  TempDir dir;
  const std::string first = dir.Write("first.mid", Chord(480 * 20, 0));
  const std::string second = dir.Write("second.mid", Chord(960, 48));
  const std::vector<float> firstOnTim = Render(kTestSoundFont, first, 11);
  const std::vector<float> secondOnTim = Render(kTestSoundFont, second, 1.5);
  const std::vector<float> secondOnFluid = Render(kFluidR3, second, 1.5);
  ASSERT_GT(MaxDifference(secondOnTim, secondOnFluid), 0.01) << "the two SoundFonts sound alike";

  Player p(kTestSoundFont);
  p.Start(first);
  Audio played = p.PullSeconds(0.5);
  p.device.SwitchSoundFont(kFluidR3);
  Audio during = p.PullUntilOutcome();
  ASSERT_EQ(p.outcomes.size(), 1u);
  EXPECT_TRUE(p.outcomes[0].loaded) << p.outcomes[0].error;
  EXPECT_TRUE(p.outcomes[0].waiting);
  EXPECT_EQ(p.outcomes[0].facts.presets, 189);
  EXPECT_EQ(p.device.NextSoundFont(), std::optional<std::string>(kFluidR3));
  EXPECT_EQ(p.device.CurrentSoundFont().path, kTestSoundFont);
  played.left.insert(played.left.end(), during.left.begin(), during.left.end());
  ASSERT_EQ(p.device.Mode(), DeviceMode::Playing);
  Audio rest = p.PullSeconds(11 - double(played.left.size()) / p.device.SampleRate());
  played.left.insert(played.left.end(), rest.left.begin(), rest.left.end());
  EXPECT_LT(MaxDifference(played.left, firstOnTim), 1e-5) << "the song that played kept its sound";

  p.device.Close();
  p.Start(second);
  const std::vector<float> next = p.PullSeconds(1.5).left;
  EXPECT_LT(AlignedDifference(next, secondOnFluid), 1e-5) << "the next song sounds as on FluidR3";
  EXPECT_GT(AlignedDifference(next, secondOnTim), 0.01);
  EXPECT_EQ(p.device.CurrentSoundFont().path, kFluidR3);
  EXPECT_EQ(p.device.NextSoundFont(), std::nullopt);
}

TEST(SoundFontSwitch, WithNothingPlayingTheSwitchIsAtOnce) {
  Player p(kTestSoundFont);
  p.device.SwitchSoundFont(kFluidR3);
  p.PullUntilOutcome();
  ASSERT_EQ(p.outcomes.size(), 1u);
  EXPECT_TRUE(p.outcomes[0].loaded);
  EXPECT_FALSE(p.outcomes[0].waiting);
  EXPECT_EQ(p.device.CurrentSoundFont().path, kFluidR3);
  EXPECT_EQ(p.device.CurrentSoundFont().presets, 189);
}

TEST(SoundFontSwitch, AFileThatIsNoWholeSoundFontIsRefusedAndTheOldOneKeepsPlaying) {
  TempDir dir;
  std::string tim;
  {
    std::ifstream in(kTestSoundFont, std::ios::binary);
    tim.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string song = dir.Write("song.mid", Chord(480 * 60, 0));
  std::string scrambled = tim;  // whole in length, but its chunks are garbage
  for (size_t i = 12; i < scrambled.size(); i += 7) scrambled[i] = char(0xA5);
  std::vector<std::string> refusedAtOnce = {
      dir.Write("song-as-sf2.sf2", SimpleSong(60, 2)),
      dir.Write("empty.sf2", ""),
      dir.Write("cut.sf2", tim.substr(0, tim.size() / 2)),
      dir.Write("cut-at-the-end.sf2", tim.substr(0, tim.size() - 1)),
      dir.PathOf(""),
      dir.PathOf("gone.sf2"),
  };
  if (geteuid() != 0) {  // root reads every file
    refusedAtOnce.push_back(dir.Write("locked.sf2", tim));
    chmod(refusedAtOnce.back().c_str(), 0);
  }

  Player p(kTestSoundFont);
  p.Start(song);
  p.PullSeconds(0.2);
  for (const std::string& bad : refusedAtOnce) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(p.device.SwitchSoundFont(bad), DeviceError);
  }
  p.device.SwitchSoundFont(dir.Write("scrambled.sf2", scrambled));
  p.PullUntilOutcome();
  ASSERT_EQ(p.outcomes.size(), 1u);
  EXPECT_FALSE(p.outcomes[0].loaded);
  EXPECT_NE(p.outcomes[0].error.find("scrambled.sf2"), std::string::npos) << p.outcomes[0].error;
  EXPECT_EQ(p.device.NextSoundFont(), std::nullopt);

  ASSERT_EQ(p.device.Mode(), DeviceMode::Playing);
  EXPECT_GT(p.PullSeconds(0.5).PeakLeft(), 0.01) << "the song plays on";
  p.device.Close();
  p.Start(song);
  EXPECT_GT(p.PullSeconds(0.5).PeakLeft(), 0.01) << "and the next one with the old SoundFont";
  EXPECT_EQ(p.device.CurrentSoundFont().path, kTestSoundFont);
}

TEST(SoundFontSwitch, ANewerChoiceReplacesOneThatWaits) {
  TempDir dir;
  Player p(kTestSoundFont);
  p.Start(dir.Write("song.mid", Chord(480 * 8, 0)));
  p.PullSeconds(0.1);
  p.device.SwitchSoundFont(kFluidR3);
  p.PullUntilOutcome();
  p.device.SwitchSoundFont(kTestSoundFont);
  p.PullUntilOutcome(2);
  ASSERT_EQ(p.outcomes.size(), 2u);
  p.device.Close();
  p.Start(dir.PathOf("song.mid"));
  EXPECT_EQ(p.device.CurrentSoundFont().path, kTestSoundFont);
  EXPECT_EQ(p.device.CurrentSoundFont().presets, 136);
}

}  // namespace
}  // namespace lyran::test
