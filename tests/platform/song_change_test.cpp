// Songs one after another through the device, as the transport plays them: the silence
// between two songs is as short with the reset signal between them as without, sound cut short (a song
// change, Next, Stop, Pause) fades instead of clicking, and the output stays open while
// files follow each other and closes once nothing plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/device_fixture.h"

namespace lyran::test {
namespace {

constexpr int kStep = 64;  // pulled a little at a time, so that a change lands where it falls

// Three short chords of soft low strings, whose own steps between samples are small, then
// a long one whose notes ring on after their note-off, which is the song's last event.
std::string StringSong() {
  std::string events = Ev(0, {0xC0, 49});
  const int chords[4][3] = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {48, 52, 60}};
  for (int c = 0; c < 4; ++c) {
    for (int key : chords[c]) events += Ev(0, {0x90, key, 110});
    events += Vlq(c < 3 ? 480 : 1440);
    for (int i = 0; i < 3; ++i) events += (i ? Vlq(0) : "") + Bytes({0x80, chords[c][i], 0});
  }
  return OneTrackSong(events + EndOfTrack());
}

std::string BuiltResetSignal() {
  const char* dir = std::getenv("LYRAN95_BUILD_DIR");
  return dir ? std::string(dir) + "/LYRAN_GM.MID" : "";
}

// The device pulled as the output would pull it, with the transport's way with notices.
class Playback {
 public:
  Playback() : device(PulledConfig(), queue.Poster()) {
    song = dir.Write("strings.mid", StringSong());
    // What the transport does with a notice: unless paused or closed, the next file.
    device.SetNoticeHandler([this] {
      if (device.Mode() != DeviceMode::Stopped) return;
      device.Close();
      StartNext();
    });
  }

  void Run(std::vector<std::string> run) {
    files = std::move(run);
    StartNext();
  }
  void StartNext() {
    if (next == files.size()) return;
    device.SetFileName(files[next++]);
    device.Open();
    starts.push_back(long(out.left.size()));
    lastEvents.push_back(starts.back() + long(device.OpenFile().lastEventSeconds * device.SampleRate()));
    device.Play();
    device.RequestNotice();
  }
  // Pulls `seconds` of sound; counts the steps taken while the output was closed.
  void PullFor(double seconds) {
    float l[kStep], r[kStep];
    for (long n = long(seconds * device.SampleRate()) / kStep; n > 0; --n) {
      if (!device.Pull(l, r, kStep)) ++closedSteps;
      out.left.insert(out.left.end(), l, l + kStep);
      out.right.insert(out.right.end(), r, r + kStep);
      queue.RunAll();
    }
  }
  // Pulls until the output closes, for at most `seconds`; returns the seconds it took.
  double PullUntilClosed(double seconds) {
    const long from = Now();
    while (device.OutputOpen() && Now() - from < long(seconds * device.SampleRate())) PullFor(0.01);
    return double(Now() - from) / device.SampleRate();
  }
  long Now() const { return long(out.left.size()); }
  long Frames(double seconds) const { return long(seconds * device.SampleRate()); }

  double MaxStep(long from, long to) const {
    double step = 0;
    for (long i = std::max(from, 1L); i < std::min(to, Now()); ++i) {
      step = std::max({step, double(std::abs(out.left[i] - out.left[i - 1])),
                       double(std::abs(out.right[i] - out.right[i - 1]))});
    }
    return step;
  }
  double Peak(long from, long to) const {
    double peak = 0;
    for (long i = std::max(from, 0L); i < std::min(to, Now()); ++i) {
      peak = std::max({peak, double(std::abs(out.left[i])), double(std::abs(out.right[i]))});
    }
    return peak;
  }
  // The longest stretch in [from, to) that a listener does not hear (-60 dBFS), in ms.
  double LongestSilence(long from, long to) const {
    long longest = 0;
    for (long i = std::max(from, 0L), run = 0; i < std::min(to, Now()); ++i) {
      const bool heard = std::abs(out.left[i]) > 1e-3f || std::abs(out.right[i]) > 1e-3f;
      run = heard ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    return Ms(longest);
  }
  double Ms(long frames) const { return 1000.0 * double(frames) / device.SampleRate(); }

  PostQueue queue;
  FluidSequencer device;
  TempDir dir;
  std::string song;
  std::vector<std::string> files;
  std::size_t next = 0;
  std::vector<long> starts, lastEvents;
  Audio out;
  int closedSteps = 0;
};

// The song's own largest step between neighbouring samples, played alone to its last event.
double MusicStep() {
  static const double step = [] {
    Playback alone;
    alone.Run({alone.song});
    alone.PullFor(4);
    return alone.MaxStep(0, alone.lastEvents.at(0));
  }();
  return step;
}

// Song, reset signal, song; and song, song. The last chord rings on into the change. The
// synth takes the reset at once, so the reset signal adds nothing to the silence.
TEST(SongChange, TheResetSignalAddsNoSilenceBetweenSongsAndNoClick) {
  const std::string reset = BuiltResetSignal();
  ASSERT_TRUE(std::filesystem::exists(reset)) << reset;
  double gaps[2] = {0, 0};
  for (bool withReset : {false, true}) {
    SCOPED_TRACE(withReset ? "with a reset signal" : "without");
    Playback p;
    // Without the reverb, whose tail a reset clears, what is heard between the songs
    // is the songs' own sound in both runs.
    p.device.SetEffects(false);
    const std::string& song = p.song;
    p.Run(withReset ? std::vector{reset, song, reset, song} : std::vector{song, song});
    p.PullFor(8);
    ASSERT_EQ(p.starts.size(), p.files.size());
    const long firstEnd = p.lastEvents[withReset ? 1 : 0];
    const long secondStart = p.starts.back();
    ASSERT_GT(p.Peak(firstEnd - p.Frames(0.1), firstEnd), 0.02) << "the last chord is loud at its end";
    gaps[withReset] = p.LongestSilence(firstEnd, secondStart + p.Frames(0.2));
    EXPECT_GT(p.Peak(secondStart, secondStart + p.Frames(0.5)), 0.02) << "the second song sounds";
    EXPECT_LE(p.MaxStep(firstEnd - p.Frames(0.05), secondStart + p.Frames(0.1)), MusicStep());
    EXPECT_EQ(p.closedSteps, 0) << "the output stays open from the first file to the last";

    EXPECT_LT(p.PullUntilClosed(5), 4.0) << "after the run, the output closes";
    EXPECT_LT(p.Peak(p.Now() - p.Frames(0.05), p.Now()), 1e-6);
  }
  EXPECT_LE(gaps[false], 20.0);
  EXPECT_LE(gaps[true], gaps[false] + 3.0) << "without the reset signal: " << gaps[false] << " ms";
}

// Next, Stop and Pause, each in the middle of a loud chord.
TEST(SongChange, NextStopAndPauseFadeInsteadOfCutting) {
  Playback p;
  p.Run({p.song, p.song});
  p.PullFor(1.2);
  const long next = p.Now();
  ASSERT_GT(p.Peak(next - p.Frames(0.05), next), 0.02);
  p.device.Stop();  // Next: the notice starts the following song
  p.PullFor(0.2);
  ASSERT_EQ(p.starts.size(), 2u);
  EXPECT_LE(p.Ms(p.starts[1] - next), 10.0) << "the next song starts at once";
  EXPECT_LE(p.MaxStep(next - p.Frames(0.02), next + p.Frames(0.1)), MusicStep());

  p.PullFor(1.0);
  const long pause = p.Now();
  ASSERT_GT(p.Peak(pause - p.Frames(0.05), pause), 0.02);
  p.device.Pause();
  p.PullFor(0.05);
  EXPECT_LT(p.Peak(pause + 2 * OutputFade::kFrames, p.Now()), 1e-6) << "silent within a few milliseconds";
  EXPECT_LE(p.MaxStep(pause - p.Frames(0.02), p.Now()), MusicStep());
  EXPECT_LT(p.PullUntilClosed(1), 0.5) << "a paused song closes the output";
  const long resume = p.Now();
  p.device.Play();
  p.PullFor(0.6);  // into the next chord
  EXPECT_TRUE(p.device.OutputOpen());
  EXPECT_GT(p.Peak(resume, p.Now()), 0.02);
  EXPECT_LE(p.MaxStep(resume, p.Now()), MusicStep());

  const long stop = p.Now();
  ASSERT_GT(p.Peak(stop - p.Frames(0.05), stop), 0.02);
  p.device.Stop();  // the Stop button: Stop, then Close
  p.device.Close();
  p.PullFor(0.05);
  EXPECT_LT(p.Peak(stop + 2 * OutputFade::kFrames, p.Now()), 1e-6);
  EXPECT_LE(p.MaxStep(stop - p.Frames(0.02), p.Now()), MusicStep());
  EXPECT_LT(p.PullUntilClosed(1), 0.5) << "stopped, the output closes";
}

// The program ends in the middle of a chord: the device's end fades the sound out.
TEST(SongChangeEnd, TheDeviceFadesOutWhenItGoesAway) {
  TempDir dir;
  const std::string path = dir.PathOf("out.wav");
  {
    PostQueue queue;
    DeviceConfig config = PulledConfig();
    config.output = DeviceConfig::Output::WavFile;
    config.audioFile = path;
    FluidSequencer device(config, queue.Poster());
    device.SetFileName(dir.Write("strings.mid", StringSong()));
    device.Open();
    device.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int> left;
  for (std::size_t at = 44; at + 3 < bytes.size(); at += 4) left.push_back(int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8));
  ASSERT_GT(left.size(), 44100u / 2);
  std::size_t lastSound = left.size() - 1;
  while (lastSound > 0 && left[lastSound] == 0) --lastSound;
  const std::size_t fadeFrom = lastSound - OutputFade::kFrames - 64;
  int music = 0, fade = 0, peak = 0;
  for (std::size_t i = 1; i < left.size(); ++i) {
    int& step = i < fadeFrom ? music : fade;
    step = std::max(step, std::abs(left[i] - left[i - 1]));
  }
  for (std::size_t i = fadeFrom; i < lastSound; ++i) peak = std::max(peak, std::abs(left[i]));
  EXPECT_GT(peak, 300) << "it was loud when the device went away";
  EXPECT_LE(fade, music);
  EXPECT_GE(left.size() - lastSound, 2048u) << "silence after the fade, to push it through the output";
}

}  // namespace
}  // namespace lyran::test
