// The device contract as every playback device keeps it, driven by a scripted event output
// and a clock driver whose steps the test takes itself: one notice per requested play,
// posted by whatever ends it and delivered afterwards, in order, with the mode that the
// ending left; the event output told to go, halt and fade at the right moments.
#include "platform/song_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device_fixture.h"

namespace lyran::test {
namespace {

constexpr int kRate = 1000;  // the clock counts milliseconds
constexpr int kFineStep = 10;

// An event output that logs what the clock asks of it and finishes the song when the
// clock has moved past the song's last event.
class ScriptedOutput final : public EventOutput {
 public:
  void Prepare() override {
    log.push_back("Prepare");
    if (!prepareError.empty()) throw DeviceError(prepareError);
  }
  std::string Load(CleanSmf& song) override {
    log.push_back("Load");
    if (!refusal.empty()) return refusal;
    lastEvent = int64_t(song.facts.lastEventSeconds * kRate);
    sent = 0;
    return {};
  }
  void Unload() override { log.push_back("Unload"); }
  void Go(bool resume) override { log.push_back(resume ? "Go resume" : "Go"); }
  void Halt(bool cut) override { log.push_back(cut ? "Halt cut" : "Halt"); }
  bool Finished() const override { return sent > lastEvent; }
  bool WaitsAfterSetup() const override { return waitsAfterSetup; }

  std::vector<std::string> log;
  std::string prepareError, refusal;
  int64_t lastEvent = 0, sent = 0;
  bool waitsAfterSetup = true;
};

// The clock's thread, stood in for by the test: each Advance is one step of it.
class SteppedDriver final : public ClockDriver {
 public:
  std::unique_lock<std::mutex> Hold() override {
    ++holds;
    return std::unique_lock(mutex_);
  }
  void Run() override {
    ++runs;
    if (failRun) throw DeviceError("no output");
  }
  // Moves the clock by up to `frames`, as the driver's thread does; returns the frames moved.
  int Advance(SongClock& clock, ScriptedOutput& output, int frames) {
    auto hold = Hold();
    const int step = clock.Step(frames);
    clock.Moved(step);
    if (clock.Live()) output.sent += step;
    clock.EndIfFinished();
    return step;
  }

  int holds = 0, runs = 0;
  bool failRun = false;

 private:
  std::mutex mutex_;
};

class SongClockTest : public ::testing::Test {
 protected:
  SongClockTest() { clock = MakeClock(); }

  std::unique_ptr<SongClock> MakeClock() {
    return std::make_unique<SongClock>(output, driver, SongClock::Timing{kRate, kFineStep}, queue.Poster(),
                                       [this] { delivered.push_back(clock->Mode()); });
  }
  // A song whose last event lies at `ms` milliseconds.
  std::string Song(int ms) {
    const uint32_t ticks = uint32_t(ms) * 480 / 500;
    return dir.Write("song.mid", OneTrackSong(Ev(0, {0x90, 60, 100}) + Ev(ticks, {0x80, 60, 0}) + EndOfTrack()));
  }
  void Start(const std::string& path) {
    clock->SetFileName(path);
    clock->Open();
    clock->Play();
    clock->RequestNotice();
  }
  // Runs the clock for `ms` in steps of 100 frames, running posts after each step.
  void RunFor(int ms) {
    for (int moved = 0; moved < ms;) {
      moved += driver.Advance(*clock, output, 100);
      queue.RunAll();
    }
  }

  TempDir dir;
  PostQueue queue;
  ScriptedOutput output;
  SteppedDriver driver;
  std::unique_ptr<SongClock> clock;
  std::vector<DeviceMode> delivered;
};

TEST_F(SongClockTest, OpenLeavesTheFileStoppedAndReadyToPlay) {
  clock->SetFileName(Song(500));
  clock->Open();
  EXPECT_EQ(clock->Mode(), DeviceMode::Stopped);
  EXPECT_NEAR(clock->OpenFile().lastEventSeconds, 0.5, 1e-9);
  EXPECT_EQ(output.log, (std::vector<std::string>{"Prepare", "Load"}));
  clock->Play();
  EXPECT_EQ(clock->Mode(), DeviceMode::Playing);
  EXPECT_EQ(driver.runs, 1);
}

// Every command that cuts a requested play short posts its one notice; it arrives after
// the command has returned and sees the mode the command left.
TEST_F(SongClockTest, EachCommandEndingAPlayPostsOneNoticeDeliveredAfterIt) {
  struct Case {
    const char* command;
    void (SongClock::*call)();
    DeviceMode seen;
    std::vector<std::string> asked;  // of the event output, by the command
  };
  const std::vector<Case> cases = {
      {"Stop", &SongClock::Stop, DeviceMode::Stopped, {"Halt cut"}},
      {"Pause", &SongClock::Pause, DeviceMode::Paused, {"Halt cut"}},
      {"Close", &SongClock::Close, DeviceMode::NotOpen, {"Halt cut", "Unload"}},
      // The next file opens before the old play's notice is handled.
      {"Open", &SongClock::Open, DeviceMode::Stopped, {"Halt cut", "Unload", "Prepare", "Load"}},
  };
  const std::string song = Song(5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    clock->Close();
    delivered.clear();
    Start(song);
    RunFor(200);
    output.log.clear();
    ((*clock).*c.call)();
    EXPECT_TRUE(delivered.empty()) << "delivered inside the command";
    EXPECT_EQ(queue.RunAll(), 1);
    EXPECT_EQ(delivered, std::vector<DeviceMode>{c.seen});
    EXPECT_EQ(output.log, c.asked);
    // Nothing more: a second command, or the clock running on, posts nothing.
    if (clock->Mode() != DeviceMode::NotOpen) clock->Stop();
    RunFor(6000);
    EXPECT_EQ(queue.RunAll(), 0);
    EXPECT_EQ(delivered.size(), 1u);
  }
}

TEST_F(SongClockTest, TheSongsEndPostsOneNoticeAndAPlayAfterItEndsAtOnce) {
  Start(Song(500));
  RunFor(400);
  EXPECT_TRUE(delivered.empty());
  RunFor(300);
  EXPECT_EQ(delivered, std::vector<DeviceMode>{DeviceMode::Stopped});
  EXPECT_LE(output.sent, 500 + kFineStep) << "the end is seen within one fine step";
  EXPECT_EQ(clock->Mode(), DeviceMode::Stopped);

  // A Play of the ended song goes nowhere and ends at once with its own notice.
  output.log.clear();
  clock->Play();
  clock->RequestNotice();
  EXPECT_EQ(clock->Mode(), DeviceMode::Stopped);
  EXPECT_TRUE(output.log.empty());
  EXPECT_EQ(queue.RunAll(), 1);
  EXPECT_EQ(delivered.size(), 2u);
  clock->Close();
  EXPECT_EQ(queue.RunAll(), 0) << "the ended play has had its notice";
}

// A file that only sets the output up (a reset, then its written wait) ends with its
// message where the output takes it at once, and after the wait where it does not; a
// song's own silent tail is played on either output.
TEST_F(SongClockTest, ASetupFilesWaitIsPlayedOnlyWhereTheOutputNeedsIt) {
  const uint32_t halfSecond = 480;
  const std::string gmOn = Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  struct Case {
    const char* name;
    std::string events;
    bool waits;
    int endMs;  // when the play ends
  };
  const std::vector<Case> cases = {
      {"reset, synth", gmOn + EndOfTrack(halfSecond), false, 0},
      {"reset, module", gmOn + EndOfTrack(halfSecond), true, 500},
      {"reset and controllers, synth", gmOn + Ev(96, {0xB0, 7, 100}) + EndOfTrack(halfSecond), false, 100},
      {"only a silenced note, synth", Ev(0, {0x90, 60, 0}) + EndOfTrack(halfSecond), false, 0},
      {"song with a silent tail, synth", Ev(0, {0x90, 60, 100}) + Ev(96, {0x80, 60, 0}) + EndOfTrack(halfSecond),
       false, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock->Close();
    queue.RunAll();
    delivered.clear();
    output.waitsAfterSetup = c.waits;
    Start(dir.Write("file.mid", OneTrackSong(c.events)));
    EXPECT_NEAR(clock->OpenFile().lastEventSeconds, c.endMs / 1000.0, 1e-9);
    int moved = 0;
    while (clock->Mode() == DeviceMode::Playing && moved < 2000) moved += driver.Advance(*clock, output, 100);
    queue.RunAll();
    EXPECT_EQ(delivered, std::vector<DeviceMode>{DeviceMode::Stopped});
    EXPECT_GE(moved, c.endMs);
    EXPECT_LE(moved, c.endMs + kFineStep);
  }
}

// The play may end before its notice is asked for: the request then posts it.
TEST_F(SongClockTest, AnEndBeforeTheRequestIsNoticedAtTheRequest) {
  clock->SetFileName(Song(100));
  clock->Open();
  clock->Play();
  RunFor(300);
  EXPECT_EQ(clock->Mode(), DeviceMode::Stopped);
  EXPECT_EQ(queue.RunAll(), 0);
  clock->RequestNotice();
  EXPECT_EQ(queue.RunAll(), 1);
  EXPECT_EQ(delivered, std::vector<DeviceMode>{DeviceMode::Stopped});
}

TEST_F(SongClockTest, PlayAfterPauseGoesOnAndAsksForTheContinuedPlaysNotice) {
  Start(Song(1000));
  RunFor(300);
  clock->Pause();
  queue.RunAll();
  ASSERT_EQ(delivered, std::vector<DeviceMode>{DeviceMode::Paused});
  RunFor(2000);
  EXPECT_EQ(output.sent, 300) << "a paused clock stands still";
  output.log.clear();
  clock->Play();  // no RequestNotice: the continued play asks for its own
  EXPECT_EQ(output.log, std::vector<std::string>{"Go resume"});
  RunFor(1000);
  EXPECT_EQ(delivered, (std::vector<DeviceMode>{DeviceMode::Paused, DeviceMode::Stopped}));
  // Stop while paused halts the output without a fade: nothing of it sounds.
  Start(Song(1000));
  clock->Pause();
  output.log.clear();
  clock->Stop();
  EXPECT_EQ(output.log, std::vector<std::string>{"Halt"});
}

// A Play whose output cannot open throws, leaves the mode as it was and posts nothing.
TEST_F(SongClockTest, APlayThatCannotOpenTheOutputLeavesTheModeAsItWas) {
  clock->SetFileName(Song(1000));
  clock->Open();
  clock->RequestNotice();
  driver.failRun = true;
  EXPECT_THROW(clock->Play(), DeviceError);
  EXPECT_EQ(clock->Mode(), DeviceMode::Stopped);
  EXPECT_EQ(output.log.back(), "Halt");
  driver.failRun = false;
  clock->Play();
  RunFor(200);
  clock->Pause();
  queue.RunAll();
  delivered.clear();
  driver.failRun = true;
  EXPECT_THROW(clock->Play(), DeviceError);
  EXPECT_EQ(clock->Mode(), DeviceMode::Paused);
  RunFor(500);
  EXPECT_EQ(queue.RunAll(), 0);
  EXPECT_TRUE(delivered.empty());
}

TEST_F(SongClockTest, FilesThatCannotPlayFailAtOpenNamingTheFile) {
  const std::string song = Song(500);
  clock->SetFileName(song);
  output.refusal = "refused";
  try {
    clock->Open();
    ADD_FAILURE() << "Open succeeded";
  } catch (const DeviceError& e) {
    EXPECT_EQ(std::string(e.what()), "ＭＩＤＩファイル「" + song + "」を開けません: refused");
  }
  EXPECT_EQ(clock->Mode(), DeviceMode::NotOpen);
  EXPECT_THROW(clock->Play(), DeviceError);

  // Where the output cannot play at all, the file is not even read.
  output.refusal.clear();
  output.prepareError = "no synth";
  output.log.clear();
  clock->SetFileName(dir.PathOf("missing.mid"));
  try {
    clock->Open();
    ADD_FAILURE() << "Open succeeded";
  } catch (const DeviceError& e) {
    EXPECT_EQ(std::string(e.what()), "no synth");
  }
  EXPECT_EQ(output.log, std::vector<std::string>{"Prepare"});
}

TEST_F(SongClockTest, TheClockStepsFinelyOnlyNearTheSongsEnd) {
  Start(Song(2000));
  EXPECT_EQ(clock->Step(500), 500);
  RunFor(1200);
  EXPECT_EQ(clock->Step(500), 500);
  RunFor(400);  // 1600: 0.4 s before the end, a step of 0.5 s would pass it
  EXPECT_EQ(clock->Step(500), kFineStep);
  EXPECT_EQ(clock->Step(5), 5);
  clock->Pause();
  EXPECT_EQ(clock->Step(500), 500) << "nothing plays: no end to watch for";
}

// A notice still queued when the device goes is never delivered into it, and the device
// halts its output on the way out.
TEST_F(SongClockTest, ANoticeQueuedBeforeTheClockGoesIsDropped) {
  Start(Song(1000));
  RunFor(200);
  clock->Stop();
  output.log.clear();
  clock->Retire();
  EXPECT_EQ(output.log, std::vector<std::string>{"Halt cut"});
  EXPECT_EQ(clock->Mode(), DeviceMode::NotOpen);
  clock.reset();
  EXPECT_EQ(queue.RunAll(), 1);
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace lyran::test
