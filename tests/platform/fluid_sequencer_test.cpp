// The embedded device with the real synth, TimGM6mb and the pulled sink: songs play to
// their end with one notice, the transport halts within a few milliseconds, damaged files
// sound as far as they hold and files with nothing to play fail cleanly.
#include "platform/fluid_sequencer.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/device_fixture.h"
#include "support/no_wait.h"
#include "support/odd_files.h"

namespace lyran::test {
namespace {

class SequencerTest : public ::testing::Test {
 protected:
  SequencerTest() : device(PulledConfig(), queue.Poster()) {
    device.SetNoticeHandler([this] {
      ++notices;
      noticeFrame = frames;
      noticeMode = device.Mode();
    });
  }

  void Start(const std::string& path) {
    device.SetFileName(path);
    device.Open();
    device.Play();
    device.RequestNotice();
  }
  // Pulls block by block, counting frames, until the play ends or `seconds` pass.
  Audio PullFor(double seconds, bool stopAtEnd = true) {
    Audio audio;
    const long limit = frames + long(seconds * device.SampleRate());
    float l[kBlock], r[kBlock];
    while (frames < limit && !(stopAtEnd && device.Mode() != DeviceMode::Playing)) {
      device.Pull(l, r, kBlock);
      frames += kBlock;
      audio.left.insert(audio.left.end(), l, l + kBlock);
      audio.right.insert(audio.right.end(), r, r + kBlock);
      queue.RunAll();
    }
    return audio;
  }
  double Seconds(long f) const { return double(f) / device.SampleRate(); }

  PostQueue queue;
  FluidSequencer device;
  TempDir dir;
  int notices = 0;
  long frames = 0;
  long noticeFrame = -1;
  DeviceMode noticeMode = DeviceMode::NotOpen;
};

TEST_F(SequencerTest, RealSongPlaysToItsLastEventWithOneNotice) {
  Start(kRealSong);
  ASSERT_GT(device.OpenFile().tracks, 1);
  const double lastEvent = device.OpenFile().lastEventSeconds;

  Audio audio = PullFor(lastEvent + 60);
  EXPECT_GT(audio.PeakLeft(), 0.05);
  EXPECT_GT(Audio::Peak(audio.left, size_t((lastEvent - 30) * device.SampleRate())), 0.01) << "sound up to the end";
  ASSERT_EQ(notices, 1);
  EXPECT_EQ(noticeMode, DeviceMode::Stopped);
  // The notice comes after the block that holds the last event.
  EXPECT_NEAR(Seconds(noticeFrame), lastEvent, 0.05);
  EXPECT_GE(Seconds(noticeFrame), lastEvent - 0.005);

  // What rings of the ended song rings out, then the output closes by itself; nothing
  // more is posted, until Close.
  float l[kBlock], r[kBlock];
  long ringing = 0;
  while (device.Pull(l, r, kBlock) && ringing < 10 * device.SampleRate()) {
    ringing += kBlock;
    queue.RunAll();
  }
  EXPECT_FALSE(device.OutputOpen());
  EXPECT_LT(Seconds(ringing), 4.0);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(device.Mode(), DeviceMode::Stopped);
  device.Close();
  queue.RunAll();
  EXPECT_EQ(notices, 1);
}

TEST_F(SequencerTest, PauseFadesOutAndPlayGoesOnFromTheSameTick) {
  Start(dir.Write("pulse.mid", Pulse(8)));
  PullFor(1.0);
  device.Pause();
  const int pausedAt = device.CurrentTick();
  EXPECT_EQ(device.Mode(), DeviceMode::Paused);
  queue.RunAll();
  EXPECT_EQ(notices, 1) << "Pause cuts the play off";
  EXPECT_EQ(noticeMode, DeviceMode::Paused);

  Audio paused = PullFor(0.5, false);
  EXPECT_EQ(paused.PeakLeft(OutputFade::kFrames), 0.0);
  float l[kBlock], r[kBlock];
  EXPECT_FALSE(device.Pull(l, r, kBlock)) << "nothing is rendered while paused";

  device.Play();
  EXPECT_EQ(device.Mode(), DeviceMode::Playing);
  PullFor(double(kBlock) / device.SampleRate());
  const int ticksPerBlock = 480 * 2 * kBlock / device.SampleRate() + 1;
  EXPECT_GE(device.CurrentTick(), pausedAt);
  EXPECT_LE(device.CurrentTick(), pausedAt + ticksPerBlock);
  EXPECT_GT(PullFor(0.5).PeakLeft(), 0.01);

  PullFor(10);
  EXPECT_EQ(notices, 2) << "the continued play ends with its own notice";
  EXPECT_EQ(noticeMode, DeviceMode::Stopped);
}

TEST_F(SequencerTest, StopKeepsTheFileOpenAndCloseEndsIt) {
  const std::string path = dir.Write("chord.mid", Chord(480 * 8));
  Start(path);
  PullFor(0.5);
  device.Stop();
  EXPECT_EQ(device.Mode(), DeviceMode::Stopped);
  EXPECT_EQ(device.FileName(), path);
  queue.RunAll();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(PullFor(0.2, false).PeakLeft(OutputFade::kFrames), 0.0);

  device.Close();
  EXPECT_EQ(device.Mode(), DeviceMode::NotOpen);
  EXPECT_THROW(device.Play(), DeviceError);
  EXPECT_THROW(device.Pause(), DeviceError);
  EXPECT_THROW(device.Stop(), DeviceError);
  device.Close();
  queue.RunAll();
  EXPECT_EQ(notices, 1);
}

TEST_F(SequencerTest, EveryCommandAfterTheRequestPostsOneNotice) {
  const std::string path = dir.Write("chord.mid", Chord(480 * 8));
  for (auto command : {&FluidSequencer::Stop, &FluidSequencer::Close, &FluidSequencer::Open}) {
    Start(path);
    PullFor(0.1);
    const int before = notices;
    (device.*command)();
    queue.RunAll();
    EXPECT_EQ(notices, before + 1);
  }
  // A notice posted before the device is gone is never delivered into it.
  Start(path);
  {
    PostQueue late;
    auto gone = std::make_unique<FluidSequencer>(PulledConfig(), late.Poster());
    gone->SetNoticeHandler([this] { ++notices; });
    gone->SetFileName(path);
    gone->Open();
    gone->Play();
    gone->RequestNotice();
    gone->Stop();
    gone.reset();
    const int before = notices;
    late.RunAll();
    EXPECT_EQ(notices, before);
  }
}

// The SoundFont loads without any instrument's samples, yet a song that selects none
// plays on every channel's default: the piano, and the standard kit on channel 10.
TEST_F(SequencerTest, ASongWithoutProgramChangesPlaysTheDefaultInstruments) {
  for (int status : {0x90, 0x99}) {
    Start(dir.Write("plain.mid", OneTrackSong(Ev(0, {status, 38, 100}) + Ev(480, {status - 0x10, 38, 0}) +
                                              EndOfTrack())));
    EXPECT_GT(PullFor(2).PeakLeft(), 0.01) << "status " << status;
  }
}

// The default instruments, given ahead of the first Open (as a press of the Play button
// does) while the test goes on, sound in a song that selects none.
TEST_F(SequencerTest, DefaultInstrumentsChosenAheadSound) {
  while (!device.SoundFontLoaded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  device.GetReadyToPlay();
  device.GetReadyToPlay();  // a second press finds them on their way
  Start(dir.Write("plain.mid", OneTrackSong(Ev(0, {0x90, 60, 100}) + Ev(480, {0x80, 60, 0}) + EndOfTrack())));
  EXPECT_GT(PullFor(2).PeakLeft(), 0.01);
}

// A chord of 150 notes (ten keys on each of 15 channels) sounds whole: about three times
// (the root of ten) the level of one key on the 15 channels. With fewer voices, or the
// synth's event queue made for fewer (it overflows, "Ringbuffer full"), notes go missing.
TEST_F(SequencerTest, AChordOfManyNotesSoundsWhole) {
  auto rms = [](const Audio& a) {
    double sum = 0;
    for (float v : a.left) sum += double(v) * v;
    return std::sqrt(sum / double(a.left.size()));
  };
  auto chord = [](int keys) {
    std::string events;
    for (int channel = 0; channel < 16; ++channel) {
      if (channel == 9) continue;
      for (int k = 0; k < keys; ++k) events += Ev(0, {0x90 + channel, 40 + 4 * k, 40});
    }
    return OneTrackSong(events + EndOfTrack(480));
  };
  Start(dir.Write("one.mid", chord(1)));
  const double one = rms(PullFor(0.5, false));
  Start(dir.Write("many.mid", chord(10)));
  const double many = rms(PullFor(0.5, false));
  EXPECT_GT(many, 2.5 * one);
}

// A song that leaves a note and the sustain pedal on: once the next file starts only the
// reverb's short decay is left of it.
TEST_F(SequencerTest, NoNoteHangsIntoTheNextFile) {
  const std::string hanging = dir.Write("hang.mid", OneTrackSong(Ev(0, {0xB0, 64, 127}) + Ev(0, {0xC0, 19}) +
                                                                 Ev(0, {0x90, 60, 100}) + EndOfTrack(480)));
  const std::string silent = dir.Write("silent.mid", OneTrackSong(Ev(0, {0xC0, 0}) + EndOfTrack(480 * 4)));
  Start(hanging);
  EXPECT_GT(PullFor(5).PeakLeft(), 0.01);
  EXPECT_EQ(notices, 1);
  Start(silent);
  Audio after = PullFor(5);
  EXPECT_LT(after.PeakLeft(size_t(device.SampleRate())), 1e-4);
}

// A reset signal file's SysEx reaches the synth: a channel muted by one song sounds
// again in the next only because the GM System On between them restored its volume.
// (FluidSynth 2.3.1 acts on GM System On but ignores the GS reset and SC-88 mode set.)
TEST_F(SequencerTest, ResetSignalSysExReachesTheSynth) {
  const std::string mute = dir.Write("mute.mid", OneTrackSong(Ev(0, {0xB0, 7, 0}) + EndOfTrack(48)));
  const std::string plain = dir.Write("plain.mid", OneTrackSong(Ev(0, {0x90, 60, 100}) + Ev(480, {0x80, 60, 0}) +
                                                                EndOfTrack()));
  const std::string gmReset =
      dir.Write("LYRAN_GM.MID", OneTrackSong(Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) + EndOfTrack(48)));
  Start(mute);
  PullFor(1);
  Start(plain);
  EXPECT_LT(PullFor(2).PeakLeft(), 1e-4) << "the channel stays muted from song to song";
  Start(gmReset);
  PullFor(1);
  Start(plain);
  EXPECT_GT(PullFor(2).PeakLeft(), 0.01);
  EXPECT_EQ(notices, 4);
}

std::string Notes() { return Ev(0, {0xC0, 0}) + Ev(0, {0x90, 60, 100}) + Ev(240, {0x80, 60, 0}); }

struct BadFile {
  const char* name;
  std::string bytes;
};

// Files in which nothing can be played fail at Open, in Japanese, and leave the device
// ready for the next song.
TEST_F(SequencerTest, UnplayableFilesFailAtOpenAndAGoodFilePlaysAfterThem) {
  const std::string track = Track(Notes() + EndOfTrack());
  const std::vector<BadFile> files = {
      {"empty", ""},
      {"not MIDI", "RIFF\x10\0\0\0RMIDdata this is no song at all"},
      {"MThd cut short", std::string("MThd\0\0\0\x06\0\x01", 10)},
      {"no track", Header(1, 0)},
      {"no event", OneTrackSong(EndOfTrack(480))},
      {"zero division", Header(0, 1, 0) + track},
      {"SMPTE time", Header(0, 1, 0xE728) + track},
  };
  const std::string good = dir.Write("good.mid", Chord(480));
  for (const BadFile& bad : files) {
    SCOPED_TRACE(bad.name);
    Start(good);
    PullFor(0.1);
    const std::string path = dir.Write("bad.mid", bad.bytes);
    device.SetFileName(path);
    try {
      device.Open();
      ADD_FAILURE() << "Open succeeded";
    } catch (const DeviceError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("ＭＩＤＩファイル「" + path + "」を開けません: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(device.Mode(), DeviceMode::NotOpen);
    EXPECT_THROW(device.Play(), DeviceError);
    Start(good);
    Audio audio = PullFor(5);
    EXPECT_GT(audio.PeakLeft(), 0.01);
    EXPECT_EQ(device.Mode(), DeviceMode::Stopped);
  }
  device.SetFileName(dir.PathOf("missing.mid"));
  try {
    device.Open();
    ADD_FAILURE() << "Open succeeded";
  } catch (const DeviceError& e) {
    EXPECT_NE(std::string(e.what()).find("見つかりません"), std::string::npos) << e.what();
  }
}

// A song or reset signal file that is a FIFO or a directory: Open says why at once, and
// the next good file plays.
TEST_F(SequencerTest, ASongThatIsNoRegularFileFailsAtOpenSayingWhy) {
  const std::string good = dir.Write("good.mid", Chord(480));
  const struct {
    OddKind kind;
    const char* reason;
  } cases[] = {{OddKind::Fifo, "通常のファイルではありません"}, {OddKind::Directory, "ディレクトリです"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(OddKindName(c.kind));
    const std::string path = dir.PathOf(std::string("odd-") + OddKindName(c.kind) + ".mid");
    MakeOdd(c.kind, path);
    device.SetFileName(path);
    std::string error;
    EXPECT_TRUE(ReturnsWithoutWaiting(
        [&] {
          try {
            device.Open();
          } catch (const DeviceError& e) {
            error = e.what();
          }
        },
        {path}));
    EXPECT_EQ(error, "ＭＩＤＩファイル「" + path + "」を開けません: " + c.reason);
    EXPECT_EQ(device.Mode(), DeviceMode::NotOpen);
    Start(good);
    EXPECT_GT(PullFor(5).PeakLeft(), 0.01);
  }
}

// Damaged files that the synth's own reader refuses or plays as silence sound through
// the device as far as they hold whole events, and end with one notice.
TEST_F(SequencerTest, DamagedFilesSoundAsFarAsTheyHold) {
  const std::string chord = Chord(480 * 2);
  std::string manyTracks = Header(1, 130);
  const std::string organ = Ev(0, {0xC0, 19}) + Ev(0, {0x90, 60, 100}) + Ev(960, {0x80, 60, 0});
  for (int i = 0; i < 130; ++i) manyTracks += Track(i == 129 ? organ + EndOfTrack() : EndOfTrack(10));
  const std::vector<BadFile> files = {
      {"cut inside the track", chord.substr(0, chord.size() - 10)},
      {"a chunk of another kind before the track", Header(0, 1) + "XFIH" + Be32(4) + "abcd" + chord.substr(14)},
      {"stray system bytes", OneTrackSong(Ev(0, {0xF8, 0xC0, 19}) + Ev(0, {0xFE, 0x90, 60, 100}) +
                                          Ev(960, {0xF9, 0x80, 60, 0}) + EndOfTrack())},
      {"the sound in the 130th track", manyTracks},
  };
  for (const BadFile& bad : files) {
    SCOPED_TRACE(bad.name);
    const int before = notices;
    Start(dir.Write("damaged.mid", bad.bytes));
    Audio audio = PullFor(5);
    EXPECT_GT(audio.PeakLeft(), 0.01);
    EXPECT_EQ(device.Mode(), DeviceMode::Stopped);
    EXPECT_EQ(notices, before + 1);
    EXPECT_LT(Seconds(noticeFrame - (frames - long(audio.left.size()))), 2.2) << "it ends with its last event";
  }
}

TEST(SequencerSoundFont, MissingOrDamagedSoundFontNamesTheVariable) {
  TempDir dir;
  std::string truncated;
  {
    std::ifstream in(kTestSoundFont, std::ios::binary);
    truncated.resize(200000);
    in.read(truncated.data(), std::streamsize(truncated.size()));
  }
  const std::string song = dir.Write("chord.mid", Chord(480));
  for (const std::string& soundFont :
       {dir.PathOf("none.sf2"), dir.Write("text.sf2", "not a SoundFont"), dir.Write("cut.sf2", truncated)}) {
    SCOPED_TRACE(soundFont);
    PostQueue queue;
    DeviceConfig config = PulledConfig();
    config.soundFont = soundFont;
    FluidSequencer device(config, queue.Poster());
    device.SetFileName(song);
    try {
      device.Open();
      ADD_FAILURE() << "Open succeeded";
    } catch (const DeviceError& e) {
      EXPECT_NE(std::string(e.what()).find("LYRAN95_SOUNDFONT"), std::string::npos) << e.what();
    }
    EXPECT_EQ(device.Mode(), DeviceMode::NotOpen);
    device.Close();
    EXPECT_THROW(device.Play(), DeviceError);
  }
}

TEST(SequencerDriver, NoAudioDeviceFailsAtPlayNamingTheVariable) {
  TempDir dir;
  PostQueue queue;
  DeviceConfig config;
  config.soundFont = kTestSoundFont;
  config.audioDriver = "no-such-driver";
  FluidSequencer device(config, queue.Poster());
  device.SetFileName(dir.Write("chord.mid", Chord(480)));
  device.Open();
  try {
    device.Play();
    ADD_FAILURE() << "Play succeeded";
  } catch (const DeviceError& e) {
    EXPECT_NE(std::string(e.what()).find("LYRAN95_AUDIO_DRIVER"), std::string::npos) << e.what();
  }
  EXPECT_EQ(device.Mode(), DeviceMode::Stopped);
  device.Close();
  EXPECT_EQ(device.Mode(), DeviceMode::NotOpen);
}

// With no driver named and no server answering, the output is looked for through ALSA
// after the server; where neither opens, the message names both.
TEST(SequencerDriver, WithNoDriverNamedTheServerThenAlsaAreTried) {
  TempDir dir;
  setenv("PULSE_SERVER", ("unix:" + dir.PathOf("no-server")).c_str(), 1);
  PostQueue queue;
  DeviceConfig config;
  config.soundFont = kTestSoundFont;
  FluidSequencer device(config, queue.Poster());
  device.SetFileName(dir.Write("chord.mid", Chord(480)));
  device.Open();
  try {
    device.Play();
    device.Close();
    GTEST_SKIP() << "this machine plays through an ALSA device of its own";
  } catch (const DeviceError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("「pulseaudio」も「alsa」も開けませんでした"), std::string::npos) << text;
  }
  EXPECT_EQ(device.Mode(), DeviceMode::Stopped);
}

}  // namespace
}  // namespace lyran::test
