/*
 * Drives the player as its buttons, timers and device notices would, with real song files in a
 * temporary directory and a fake device. Play builds the queue from the list file and opens the
 * first file; the device's notice then goes to MediaPlayer1Notify, which decides whether a reset
 * signal, a song or the end of the run comes next. Notices are held until a test delivers them:
 * FinishAndDeliver ends the current file first, while DeliverNotices only hands over what a button
 * has caused. Results are read from the device's open file, mode and log, from the fake windows
 * and from the RunState that the transport exposes. The last tests hold commands back with
 * WaitForDevices and release them with DevicesReady.
 */
#include "player/transport.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "core/cp932.h"
#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using test::FakeWorld;
using test::TempDir;

// The song volume, recording what the song start and end ask of it.
struct RecordingVolume : SongVolume {
  // Writes down the volume text exactly as it comes from the list line, so a test can compare both
  // the value and the order of calls.
  void ApplySongVolume(const std::string& v) override { calls.push_back("apply " + v); }
  void RestoreReferenceVolume() override { calls.push_back("restore"); }
  std::vector<std::string> calls;
};

// A run over real files in a temporary program directory, on the fake devices.
struct PlayRun : FakeWorld {
  // The order of these members matters: they are initialised from top to bottom, the starter takes
  // the volume, and the transport takes the starter. The context they share belongs to the base,
  // which is built before them.
  TempDir home;
  RecordingVolume songVolume;
  std::vector<std::string>& volumeCalls = songVolume.calls;
  SongStarter starter{ctx, songVolume, ""};
  Transport transport{ctx, starter};

  PlayRun() {
    // Both lists can share one directory because their file names differ.
    st.ProgramDir = st.List0FileDir = st.List1FileDir = home.dir();
    st.settings.PLAYMOD = LIST0;
    // Songs start directly, without a reset signal ahead of them. ResetRun turns it on.
    st.settings.SENDRST = 0;
    st.settings.INTLOCK = 1;
    // Connects the device's notices to the transport as in the running program. The handler keeps
    // a pointer to this object, so a run must stay where it was made.
    device.SetNoticeHandler([this] { transport.MediaPlayer1Notify(); });
    openTimer.enabled = true;  // as the program creates it: enabled, interval 0
  }
  // Each title gets a song file of its own and a list line with volume +0 and rank 1. With that
  // rank a song is queued exactly once in any order, so the queue is as long as the list of
  // titles.
  void List(int n, const std::vector<std::string>& titles) {
    std::string text;
    for (const auto& t : titles) {
      home.write(t + ".mid", test::Header(0, 1, 96));
      text += t + "\t" + home.file(t + ".mid") + "\t+0\t1\r\n";
    }
    home.write(n == 0 ? "LYRAN.DT0" : "LYRAN.DT1", text);
  }
  // Names the file that is open on the device, which need not be sounding: after a pause or a halt
  // it is still there. It is empty once the device is closed.
  std::string Playing() const { return FileNamePart(device.openFile); }
};

// The titles are given out of order, so "a.mid" coming first shows that the queue is sorted. The
// third finish finds no further row and has to undo all that Play set up: the device, the button,
// the caption, the view and its lines.
TEST(Transport, PlaysTheListToItsEndAndStops) {
  PlayRun r;
  r.List(0, {"b", "a", "c"});
  r.transport.PlayBitBtnClick();
  EXPECT_EQ(r.Playing(), "a.mid");
  EXPECT_TRUE(r.main.playOn);
  EXPECT_TRUE(r.view.shown);
  EXPECT_TRUE(r.st.ViewShown);
  EXPECT_EQ(r.view.caption, "LIST-0 (NOR/END) 3" + Sjis("曲"));
  EXPECT_EQ(r.main.caption, "a");
  r.device.FinishAndDeliver();
  EXPECT_EQ(r.Playing(), "b.mid");
  // The position text counts from 1 while the selected row counts from 0, so the second song is
  // "2" and 1.
  EXPECT_EQ(r.view.position, "2");
  EXPECT_EQ(r.view.selected, 1);
  r.device.FinishAndDeliver();
  EXPECT_EQ(r.Playing(), "c.mid");
  r.device.FinishAndDeliver();
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
  EXPECT_FALSE(r.main.playOn);
  EXPECT_EQ(r.main.caption, "");
  EXPECT_FALSE(r.view.shown);
  EXPECT_TRUE(r.view.lines.empty());
}

// Each finish moves on one row, and the fourth goes from the last row back to the first, so the
// second loop reads the next round.
TEST(Transport, EndlessRunStartsTheSameQueueAgain) {
  PlayRun r;
  r.st.settings.CYCMODE = LES;
  r.st.settings.RNDMODE = RND;
  r.List(0, {"a", "b", "c", "d"});
  r.transport.PlayBitBtnClick();
  std::vector<std::string> first, second;
  for (int i = 0; i < 4; ++i) {
    first.push_back(r.Playing());
    r.device.FinishAndDeliver();
  }
  for (int i = 0; i < 4; ++i) {
    second.push_back(r.Playing());
    r.device.FinishAndDeliver();
  }
  EXPECT_EQ(first, second);  // the random order repeats: the queue is not rebuilt
}

// Uses the second song on purpose: a Play that started the queue afresh instead of resuming would
// open "a.mid" and be noticed.
TEST(Transport, PlayWhilePlayingDoesNothingAndWhilePausedResumes) {
  PlayRun r;
  r.List(0, {"a", "b"});
  r.transport.PlayBitBtnClick();
  r.device.FinishAndDeliver();
  ASSERT_EQ(r.Playing(), "b.mid");
  auto opens = r.device.log.size();
  r.transport.PlayBitBtnClick();
  // The log holds what was asked of the device, so an unchanged length means that Play did not
  // touch it at all.
  EXPECT_EQ(r.device.log.size(), opens);

  r.transport.PauseBitBtnClick();
  EXPECT_EQ(r.device.Mode(), DeviceMode::Paused);
  EXPECT_TRUE(r.main.pauseOn);
  // A pause causes a notice just as the end of a song does. Taken for an end, it would move the
  // run on to the next song.
  r.device.DeliverNotices();  // the pause's notice is ignored
  EXPECT_EQ(r.device.Mode(), DeviceMode::Paused);
  r.transport.PlayBitBtnClick();
  EXPECT_EQ(r.device.Mode(), DeviceMode::Playing);
  EXPECT_EQ(r.Playing(), "b.mid");
  EXPECT_EQ(r.transport.Run().SongIndex(), 1);
  EXPECT_FALSE(r.main.pauseOn);
  r.device.FinishAndDeliver();  // a new notice was requested on resume
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
}

// Next and Back take effect through the notice they cause, so each click needs its delivery before
// the new song can be seen. At either end of the queue the current song simply plays on.
TEST(Transport, BackAndNextStepThroughTheQueue) {
  PlayRun r;
  r.List(0, {"a", "b", "c"});
  r.transport.PlayBitBtnClick();
  r.transport.BackBitBtnClick();  // at the first song: nothing
  r.device.DeliverNotices();
  EXPECT_EQ(r.Playing(), "a.mid");
  r.transport.NextBitBtnClick();
  r.device.DeliverNotices();
  EXPECT_EQ(r.Playing(), "b.mid");
  r.transport.BackBitBtnClick();
  r.device.DeliverNotices();
  EXPECT_EQ(r.Playing(), "a.mid");
  r.transport.NextBitBtnClick();
  r.device.DeliverNotices();
  r.transport.NextBitBtnClick();
  r.device.DeliverNotices();
  EXPECT_EQ(r.Playing(), "c.mid");
  r.transport.NextBitBtnClick();  // at the last song: nothing
  r.device.DeliverNotices();
  EXPECT_EQ(r.Playing(), "c.mid");
  EXPECT_EQ(r.device.Mode(), DeviceMode::Playing);
}

// Puts the reset signal's file into the program directory and turns it on, so the device plays
// that file before each song of a run.
struct ResetRun : PlayRun {
  ResetRun() {
    st.settings.SENDRST = 1;
    home.write("LYRAN_GM.MID", "MThd reset");
  }
};

// Signal and song take one finish each, so two songs need four files in turn. While the signal
// plays, the caption shows the song's number counted from 1; the title follows only when the song
// itself starts.
TEST(Transport, EverySongGoesThroughItsResetSignal) {
  ResetRun r;
  r.List(0, {"a", "b"});
  r.transport.PlayBitBtnClick();
  EXPECT_EQ(r.Playing(), "LYRAN_GM.MID");
  EXPECT_EQ(r.main.caption, ".. No.1");
  EXPECT_EQ(r.main.kind, 1);
  EXPECT_EQ(r.view.selected, 0);  // caption and selection are set during the reset signal
  r.device.FinishAndDeliver();
  EXPECT_EQ(r.Playing(), "a.mid");
  EXPECT_EQ(r.main.caption, "a");
  r.device.FinishAndDeliver();
  EXPECT_EQ(r.Playing(), "LYRAN_GM.MID");
  EXPECT_EQ(r.main.caption, ".. No.2");
  r.device.FinishAndDeliver();
  EXPECT_EQ(r.Playing(), "b.mid");
}

// Next cuts the signal short but does not skip the song it belongs to: "a.mid" starts and not
// "b.mid".
TEST(Transport, NextDuringAResetSignalStartsThatSongWithoutAnother) {
  ResetRun r;
  r.List(0, {"a", "b"});
  r.transport.PlayBitBtnClick();
  r.transport.NextBitBtnClick();
  r.device.DeliverNotices();
  EXPECT_EQ(r.Playing(), "a.mid");
}

TEST(Transport, BackDuringTheSecondSongsResetSignalStartsTheFirstSong) {
  ResetRun r;
  r.List(0, {"a", "b", "c"});
  r.transport.PlayBitBtnClick();
  r.device.FinishAndDeliver();
  r.device.FinishAndDeliver();
  ASSERT_EQ(r.main.caption, ".. No.2");
  r.transport.BackBitBtnClick();  // lands before the queue: the first song starts
  r.device.DeliverNotices();
  // The first song's file is open and not LYRAN_GM.MID, so going back this way starts it without a
  // signal of its own.
  EXPECT_EQ(r.Playing(), "a.mid");
  EXPECT_EQ(r.transport.Run().SongIndex(), 0);
}

// The list is looked up again when a song ends. If the hour now calls for the other list, that one
// is queued and starts at its first song, "x.mid"; if it is still the same list, the run simply
// goes on to "b.mid".
TEST(Transport, ProgRunFollowsTheHour) {
  struct Case {
    uint8_t nextBandList;
    std::string expected;
  } cases[] = {{1, "x.mid"}, {0, "b.mid"}};
  for (const auto& c : cases) {
    PlayRun r;
    r.st.settings.PLAYMOD = PROG;
    r.st.settings.PROGRM[2] = 0;  // 12:00-12:59
    r.st.settings.PROGRM[3] = c.nextBandList;  // 13:00-16:59
    r.List(0, {"a", "b"});
    r.List(1, {"x", "y"});
    r.clock.hour = 12;
    r.transport.PlayBitBtnClick();
    EXPECT_EQ(r.Playing(), "a.mid");
    r.clock.hour = 13;
    r.device.FinishAndDeliver();
    EXPECT_EQ(r.Playing(), c.expected);
    EXPECT_EQ(r.st.QueueList, c.nextBandList);
  }
}

// The choice stops the device, but the run is still paused, so the notice that would start row 2
// is ignored like any other during a pause.
TEST(Transport, AChoiceWhilePausedLeavesThePlayerHalted) {
  PlayRun r;
  r.List(0, {"a", "b", "c"});
  r.transport.PlayBitBtnClick();
  r.transport.PauseBitBtnClick();
  r.device.DeliverNotices();
  r.transport.ChooseQueueRow(2);  // the play list window's SEL on row 2
  r.device.DeliverNotices();
  EXPECT_EQ(r.device.Mode(), DeviceMode::Stopped);
  EXPECT_EQ(r.Playing(), "a.mid");  // still open
  r.transport.StopBitBtnClick();  // clears the flag and the display, leaves the file
  EXPECT_FALSE(r.transport.Run().Paused());
  EXPECT_EQ(r.device.Mode(), DeviceMode::Stopped);
  r.transport.PlayBitBtnClick();  // a fresh queue
  EXPECT_EQ(r.Playing(), "a.mid");
  EXPECT_EQ(r.device.Mode(), DeviceMode::Playing);
}

// Settings 1 and 2 wait 4000 and 7000 ms, one second more than the notice announces. In the ARTS
// and EASY modes the setting has no effect.
TEST(Transport, AutoStartAfterFourOrSevenSecondsOnlyInListModes) {
  struct Case {
    int16_t atstart;
    uint8_t playmod;
    int interval;
    std::string notice;
  } cases[] = {
      {1, LIST0, 4000, ".. Auto Start(3sec)"},
      {2, PROG, 7000, ".. Auto Start(6sec)"},
      {1, ARTS, 0, " presented by N-Kei"},
      {2, EASY, 0, " presented by N-Kei"},
      {0, LIST0, 0, " presented by N-Kei"},
  };
  for (const auto& c : cases) {
    PlayRun r;
    r.st.settings.ATSTART = c.atstart;
    r.st.settings.PLAYMOD = c.playmod;
    ArmAutoStart(r.st.settings, r.openTimer, r.main);
    // The timer is created enabled with interval 0, which does not count as armed, so the test
    // asks for Armed() and not for Enabled().
    EXPECT_EQ(r.openTimer.Armed() ? r.openTimer.interval : 0, c.interval);
    EXPECT_EQ(r.main.caption, c.notice);
  }
}

TEST(Transport, AutoStartStartsPlayAndAnEarlierPlayKeepsPlaying) {
  PlayRun r;
  r.st.settings.ATSTART = 1;
  r.List(0, {"a", "b"});
  ArmAutoStart(r.st.settings, r.openTimer, r.main);
  r.transport.OpenTimerTimer();
  EXPECT_EQ(r.Playing(), "a.mid");
  // The timer is good for one start only. Left on, it would go off again during the song.
  EXPECT_FALSE(r.openTimer.Enabled());

  PlayRun early;
  early.st.settings.ATSTART = 1;
  early.List(0, {"a", "b"});
  ArmAutoStart(early.st.settings, early.openTimer, early.main);
  early.transport.PlayBitBtnClick();
  // Moves on to the second song first, so that a restart by the late timer would show as a return
  // to "a.mid".
  early.device.FinishAndDeliver();
  early.transport.OpenTimerTimer();  // empties the display; its Play does nothing
  EXPECT_EQ(early.Playing(), "b.mid");
  EXPECT_EQ(early.main.caption, "");
}

// The auto start's Play may have to wait for the devices: its timer must not fire again
// meanwhile and put a second Play aside.
TEST(Transport, AnAutoStartWaitingForTheDevicesIsNotStartedAgain) {
  PlayRun r;
  r.st.settings.ATSTART = 1;
  r.List(0, {"a", "b"});
  ArmAutoStart(r.st.settings, r.openTimer, r.main);
  r.transport.WaitForDevices();
  r.transport.OpenTimerTimer();
  // Checked before the devices are ready: the timer has to be off as soon as it has fired, not
  // when the waiting Play finally runs.
  EXPECT_FALSE(r.openTimer.Armed());
  EXPECT_TRUE(r.device.log.empty());
  r.transport.DevicesReady();
  EXPECT_EQ(r.Playing(), "a.mid");
  // Exactly one Open and one Play, so only a single start was put aside.
  EXPECT_EQ(r.device.log, (std::vector<std::string>{"Open " + r.home.file("a.mid"), "Play"}));
}

TEST(Transport, AFailingAutoStartIsNotRetried) {
  PlayRun r;
  r.st.settings.ATSTART = 1;  // no list file: Play throws the file error
  ArmAutoStart(r.st.settings, r.openTimer, r.main);
  // The exception leaves the handler, so the timer must be switched off even when Play does not
  // return normally.
  EXPECT_THROW(r.transport.OpenTimerTimer(), std::runtime_error);
  EXPECT_FALSE(r.openTimer.Enabled());
}

// IntroSeconds is in seconds and the interval in milliseconds, hence 10 and 10000. Each tick works
// like Next and needs its notice delivered.
TEST(Transport, IntroPlayStepsOnAndEndsWithItsNotice) {
  PlayRun r;
  r.st.IntroSeconds = 10;
  r.List(0, {"a", "b"});
  r.transport.PlayBitBtnClick();
  r.introTimer.SetEnabled(true);
  EXPECT_EQ(r.introTimer.interval, 10000);
  r.transport.IntroTimerTimer();
  r.device.DeliverNotices();
  EXPECT_EQ(r.Playing(), "b.mid");
  EXPECT_EQ(r.introTimer.interval, 10000);
  // On the last song the tick ends the run by itself: the device is closed without a notice being
  // delivered, and a notice of its own takes the caption's place.
  r.transport.IntroTimerTimer();
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
  EXPECT_EQ(r.main.caption, ".. Intro Play End");
  EXPECT_FALSE(r.introTimer.Enabled());
}

// A missing file is found when the song is started and is named in the message. The title stays in
// the display with kind 2, the kind that the tests expect for a failed song.
TEST(Transport, MissingAndUnplayableFilesAreReported) {
  PlayRun r;
  r.List(0, {"a", "b"});
  std::filesystem::remove(r.home.path() / "a.mid");
  r.transport.PlayBitBtnClick();
  ASSERT_EQ(r.messages.shown.size(), 1u);
  EXPECT_EQ(r.messages.shown[0], Sjis("ＭＩＤＩファイル（ ") + r.home.file("a.mid") + Sjis("）がありません"));
  EXPECT_EQ(r.main.caption, "a");
  EXPECT_EQ(r.main.kind, 2);
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
  EXPECT_FALSE(r.main.playOn);

  ResetRun u;
  u.List(0, {"a"});
  u.home.write("a.mid", "RIFF not a song");
  u.transport.PlayBitBtnClick();
  // The file is there but does not begin like a MIDI file. The signal still plays first, and the
  // error comes with the notice at its end.
  u.device.FinishAndDeliver();  // the header test comes after the reset signal
  ASSERT_EQ(u.messages.shown.size(), 1u);
  EXPECT_EQ(u.messages.shown[0], Sjis("選択されたＭＩＤＩファイルは再生できない形式です"));
  EXPECT_EQ(u.device.Mode(), DeviceMode::NotOpen);
  EXPECT_FALSE(u.view.shown);
}

// Whatever fails in a song's start (the device at Open or at Play, or the reset signal
// ahead of it) is the unplayable file's box with the reason below it; after a notice
// the player stops as Stop stops it, after Play it stays idle, and no file stays open.
TEST(Transport, ASongWhoseStartFailsStopsThePlayerCleanly) {
  const std::string unplayable = Sjis("選択されたＭＩＤＩファイルは再生できない形式です");
  auto expectStopped = [](PlayRun& r) {
    EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
    EXPECT_FALSE(r.main.playOn);
    EXPECT_FALSE(r.main.pauseOn);
    EXPECT_FALSE(r.view.shown);
    EXPECT_FALSE(r.introTimer.Enabled());
    // A notice still pending here would reach the transport after the stop and could start another
    // song.
    EXPECT_EQ(r.device.PendingNotices(), 0);
  };
  PlayRun r;
  r.List(0, {"a", "b", "c"});
  r.transport.PlayBitBtnClick();
  r.introTimer.SetEnabled(true);
  // The failure is switched on while "a" is playing, so it strikes in the notice that starts "b".
  r.device.failOpen = true;
  r.device.FinishAndDeliver();
  ASSERT_EQ(r.messages.shown.size(), 1u);
  EXPECT_EQ(r.messages.shown[0], unplayable + "\r\nopen failed: " + r.home.file("b.mid"));
  // Looks at the history of displays because the stop has emptied the caption by now.
  EXPECT_EQ(r.main.displays.back(), std::make_pair(std::string("b"), 2));  // shown before the box
  EXPECT_EQ(r.main.caption, "");
  EXPECT_TRUE(r.view.lines.empty());
  expectStopped(r);

  // Same run, now idle, with Play instead of a notice as the starting point and the device failing
  // one step later. Messages add up, so this one has index 1. Here the failed title stays in the
  // caption, since there was no playing run to stop.
  r.device.failOpen = false;
  r.device.failPlay = true;
  r.transport.PlayBitBtnClick();
  ASSERT_EQ(r.messages.shown.size(), 2u);
  EXPECT_EQ(r.messages.shown[1], unplayable + "\r\nplay failed");
  EXPECT_EQ(r.main.caption, "a");
  EXPECT_EQ(r.main.kind, 2);
  expectStopped(r);

  ResetRun u;
  u.List(0, {"a"});
  // With the signal turned on, the first file to fail is the signal itself, so its path is the one
  // in the message and "a.mid" is never reached.
  u.device.failOpen = true;
  u.transport.PlayBitBtnClick();
  ASSERT_EQ(u.messages.shown.size(), 1u);
  EXPECT_EQ(u.messages.shown[0], unplayable + "\r\nopen failed: " + u.home.file("LYRAN_GM.MID"));
  expectStopped(u);
}

// PlayAlone returns with the signal playing, so the failure comes later, out of a notice, and has
// to end the single play there as well.
TEST(Transport, ASinglePlayWhoseFileFailsAfterItsResetSignalEndsSinglePlay) {
  ResetRun r;
  r.home.write("one.mid", "MThd");
  r.transport.PlayAlone(r.home.file("one.mid"));
  EXPECT_EQ(r.Playing(), "LYRAN_GM.MID");
  EXPECT_TRUE(r.main.playOn);
  r.device.failOpen = true;
  r.device.FinishAndDeliver();
  ASSERT_EQ(r.messages.shown.size(), 1u);
  // An rfind limited to position 0 tests for a prefix: the message must begin with this text and a
  // line break, and the reason after it is left open.
  EXPECT_EQ(r.messages.shown[0].rfind(Sjis("選択されたＭＩＤＩファイルは再生できない形式です\r\n"), 0), 0u);
  EXPECT_FALSE(r.main.playOn);
  EXPECT_FALSE(r.transport.Run().SinglePlay());
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
}

// An idle Stop must not restore a volume that no song has changed. The "+0" is the volume field of
// the list line.
TEST(Transport, StopRestoresTheVolumeOnlyWhilePlaying) {
  PlayRun r;
  r.st.settings.AUTOVOL = 1;
  r.List(0, {"a"});
  r.transport.StopBitBtnClick();  // idle: touches no device
  EXPECT_TRUE(r.volumeCalls.empty());
  EXPECT_TRUE(r.device.log.empty());
  r.transport.PlayBitBtnClick();
  EXPECT_EQ(r.volumeCalls, (std::vector<std::string>{"apply +0"}));
  r.transport.StopBitBtnClick();
  EXPECT_EQ(r.volumeCalls.back(), "restore");
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
}

// The run's state: each sequence of operations ends in the phase, kind and position
// that the notices then go by.
TEST(RunState, FollowsTheTransportsOperations) {
  enum class Step { Play, Pause, Stop, Back, Next, Finish, Deliver, ChooseThird, Alone };
  using enum Step;
  struct Case {
    const char* name;
    bool resetSignal;
    std::vector<Step> steps;
    // While paused the two differ: the phase says Paused and the other says what is being held,
    // the song or its signal. At all other times they are equal.
    RunPhase phase, playing;
    bool single;
    // The row in the queue, counted from 0. It outlives Stop, and after three songs have run out
    // it is 3, one past the last row. A choice puts it one before the chosen row and lets the
    // notice step onto it: choosing row 2 gives 2 after the notice, but stays at 1 in a pause,
    // where the notice is ignored.
    int index;
    std::string file;   // open on the device
  } cases[] = {
      {"before the first Play", false, {}, RunPhase::Idle, RunPhase::Idle, false, 0, ""},
      {"Play: the first song", false, {Play}, RunPhase::Song, RunPhase::Song, false, 0, "a.mid"},
      {"Play: the reset signal first", true, {Play}, RunPhase::ResetSignal, RunPhase::ResetSignal, false, 0,
       "LYRAN_GM.MID"},
      {"after the signal the song at the same position", true, {Play, Finish}, RunPhase::Song, RunPhase::Song, false,
       0, "a.mid"},
      {"after the song the next position's signal", true, {Play, Finish, Finish}, RunPhase::ResetSignal,
       RunPhase::ResetSignal, false, 1, "LYRAN_GM.MID"},
      {"Pause holds the signal", true, {Play, Pause}, RunPhase::Paused, RunPhase::ResetSignal, false, 0,
       "LYRAN_GM.MID"},
      {"Pause's notice is ignored", false, {Play, Pause, Deliver}, RunPhase::Paused, RunPhase::Song, false, 0,
       "a.mid"},
      {"Play resumes", false, {Play, Pause, Deliver, Play}, RunPhase::Song, RunPhase::Song, false, 0, "a.mid"},
      {"Next", false, {Play, Next, Deliver}, RunPhase::Song, RunPhase::Song, false, 1, "b.mid"},
      {"Back from the second song", false, {Play, Next, Deliver, Back, Deliver}, RunPhase::Song, RunPhase::Song,
       false, 0, "a.mid"},
      {"a choice plays its row", false, {Play, ChooseThird, Deliver}, RunPhase::Song, RunPhase::Song, false, 2,
       "c.mid"},
      {"a choice while paused halts", false, {Play, Pause, Deliver, ChooseThird, Deliver}, RunPhase::Paused,
       RunPhase::Song, false, 1, "a.mid"},
      {"Stop keeps the position", false, {Play, Next, Deliver, Stop}, RunPhase::Idle, RunPhase::Idle, false, 1, ""},
      {"the end of a one-way run", false, {Play, Finish, Finish, Finish}, RunPhase::Idle, RunPhase::Idle, false, 3,
       ""},
      {"single play: its reset signal", true, {Play, Alone}, RunPhase::ResetSignal, RunPhase::ResetSignal, true, 0,
       "LYRAN_GM.MID"},
      {"single play: the file after its signal", true, {Alone, Finish}, RunPhase::Song, RunPhase::Song, true, 0,
       "one.mid"},
      {"single play paused", false, {Alone, Pause}, RunPhase::Paused, RunPhase::Song, true, 0, "one.mid"},
      {"the end of single play ends the run", false, {Alone, Finish}, RunPhase::Idle, RunPhase::Idle, false, 0, ""},
      {"Play after single play: a run of the list", false, {Alone, Stop, Play}, RunPhase::Song, RunPhase::Song, false,
       0, "a.mid"},
  };
  // Every case gets a fresh run, so no state carries over from one sequence to the next.
  for (const Case& c : cases) {
    PlayRun r;
    // Done by hand and not with ResetRun, because here each case decides whether there is a
    // signal.
    if (c.resetSignal) {
      r.st.settings.SENDRST = 1;
      r.home.write("LYRAN_GM.MID", "MThd reset");
    }
    r.List(0, {"a", "b", "c"});
    r.home.write("one.mid", test::Header(0, 1, 96));
    for (Step step : c.steps) {
      switch (step) {
        case Play: r.transport.PlayBitBtnClick(); break;
        case Pause: r.transport.PauseBitBtnClick(); break;
        case Stop: r.transport.StopBitBtnClick(); break;
        case Back: r.transport.BackBitBtnClick(); break;
        case Next: r.transport.NextBitBtnClick(); break;
        case Finish: r.device.FinishAndDeliver(); break;
        case Deliver: r.device.DeliverNotices(); break;
        case ChooseThird: r.transport.ChooseQueueRow(2); break;
        case Alone: r.transport.PlayAlone(r.home.file("one.mid")); break;
      }
    }
    const RunState& run = r.transport.Run();
    EXPECT_EQ(run.Phase(), c.phase) << c.name;
    EXPECT_EQ(run.Playing(), c.playing) << c.name;
    EXPECT_EQ(run.Paused(), c.phase == RunPhase::Paused) << c.name;
    // Goes by what is held and not by the phase, so it stays true when the signal is paused.
    EXPECT_EQ(run.ResetSignalPlaying(), c.playing == RunPhase::ResetSignal) << c.name;
    EXPECT_EQ(run.SinglePlay(), c.single) << c.name;
    EXPECT_EQ(run.SongIndex(), c.index) << c.name;
    EXPECT_EQ(r.Playing(), c.file) << c.name;
  }
}

// Everyone but the transport gets the run as a const view, which nothing can write.
static_assert(std::is_same_v<decltype(std::declval<const Transport&>().Run()), const RunState&>);
// Even a reference that is not const cannot be overwritten with another run's state.
static_assert(!std::is_assignable_v<RunState&, const RunState&>);

// Commands that come before the devices are ready wait, and run in their order once the
// devices are: what the user asked for last is what holds.
TEST(Transport, CommandsBeforeTheDevicesAreReadyRunInTheirOrderOnceTheyAre) {
  // The expected results are those of the same clicks on a ready player. In "single play, then
  // Play" the later Play finds the file playing and does nothing, so "one.mid" stays.
  enum class Step { Play, Pause, Stop, Next, Alone };
  using enum Step;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    DeviceMode mode;
    std::string file;
  } cases[] = {
      {"Play", {Play}, DeviceMode::Playing, "a.mid"},
      {"Play, then Stop", {Play, Stop}, DeviceMode::NotOpen, ""},
      {"Stop, then Play", {Stop, Play}, DeviceMode::Playing, "a.mid"},
      {"Play, then Pause", {Play, Pause}, DeviceMode::Paused, "a.mid"},
      {"Play, then Next", {Play, Next}, DeviceMode::Playing, "b.mid"},
      {"single play, then Play", {Alone, Play}, DeviceMode::Playing, "one.mid"},
      {"Play, then single play", {Play, Alone}, DeviceMode::Playing, "one.mid"},
  };
  for (const Case& c : cases) {
    PlayRun r;
    r.List(0, {"a", "b"});
    r.home.write("one.mid", test::Header(0, 1, 96));
    r.transport.WaitForDevices();
    for (Step step : c.steps) {
      switch (step) {
        case Play: r.transport.PlayBitBtnClick(); break;
        case Pause: r.transport.PauseBitBtnClick(); break;
        case Stop: r.transport.StopBitBtnClick(); break;
        case Next: r.transport.NextBitBtnClick(); break;
        case Alone: r.transport.PlayAlone(r.home.file("one.mid")); break;
      }
    }
    // Until the devices are ready nothing may reach them and no error may be shown; the commands
    // are only remembered.
    EXPECT_TRUE(r.device.log.empty()) << c.name;
    EXPECT_TRUE(r.messages.shown.empty()) << c.name;
    EXPECT_TRUE(r.transport.HasWaitingCommands()) << c.name;
    r.transport.DevicesReady();
    // The waiting commands have run by now, but Next shows its effect only with the notice it
    // caused, which is delivered here.
    r.device.DeliverNotices();
    EXPECT_FALSE(r.transport.HasWaitingCommands()) << c.name;
    EXPECT_EQ(r.device.Mode(), c.mode) << c.name;
    EXPECT_EQ(r.Playing(), c.file) << c.name;
  }
}

// The intro monitor's Stop, Play and timer, while the devices are made: the timer is
// enabled after the Stop that would disable it.
TEST(Transport, AnIntroPlayBeforeTheDevicesAreReadyStepsOnOnceTheyAre) {
  PlayRun r;
  r.st.IntroSeconds = 10;
  r.List(0, {"a", "b"});
  r.transport.WaitForDevices();
  r.transport.StopBitBtnClick();
  r.transport.PlayBitBtnClick();
  r.transport.EnableIntroTimer();
  // The request to enable the timer waits in line with Stop and Play. Carried out at once, it
  // would be undone by the Stop that is still to come.
  EXPECT_FALSE(r.introTimer.Enabled());
  r.transport.DevicesReady();
  EXPECT_EQ(r.Playing(), "a.mid");
  EXPECT_TRUE(r.introTimer.Armed());
  EXPECT_EQ(r.introTimer.interval, 10000);
}

// Each waiting command is a handler of its own: one that fails leaves the ones behind
// it waiting for the next call, and commands after the devices are ready run at once.
TEST(Transport, AWaitingCommandThatFailsLeavesTheOthersWaiting) {
  PlayRun r;
  r.home.write("one.mid", test::Header(0, 1, 96));
  r.transport.WaitForDevices();
  r.transport.PlayBitBtnClick();   // no list file: the build throws
  r.transport.PlayAlone(r.home.file("one.mid"));
  // The error goes to the caller of DevicesReady, and the failed Play is used up. Only the single
  // play is still waiting, and the second call runs it.
  EXPECT_THROW(r.transport.DevicesReady(), std::runtime_error);
  EXPECT_TRUE(r.device.log.empty());
  ASSERT_TRUE(r.transport.HasWaitingCommands());
  r.transport.DevicesReady();
  EXPECT_EQ(r.Playing(), "one.mid");
  // Nothing is held back any more, so this Stop works immediately, without another DevicesReady.
  r.transport.StopBitBtnClick();
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
}

}  // namespace
}  // namespace lyran
