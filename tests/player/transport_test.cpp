#include "player/transport.h"

#include <gtest/gtest.h>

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
  void ApplySongVolume(const std::string& v) override { calls.push_back("apply " + v); }
  void RestoreReferenceVolume() override { calls.push_back("restore"); }
  std::vector<std::string> calls;
};

// A run over real files in a temporary program directory, on the fake devices.
struct PlayRun : FakeWorld {
  TempDir home;
  RecordingVolume songVolume;
  std::vector<std::string>& volumeCalls = songVolume.calls;
  SongStarter starter{ctx, songVolume, ""};
  Transport transport{ctx, starter};

  PlayRun() {
    st.ProgramDir = st.List0FileDir = st.List1FileDir = home.dir();
    st.settings.PLAYMOD = LIST0;
    st.settings.SENDRST = 0;
    st.settings.INTLOCK = 1;
    device.SetNoticeHandler([this] { transport.MediaPlayer1Notify(); });
    openTimer.enabled = true;  // as the program creates it: enabled, interval 0
  }
  void List(int n, const std::vector<std::string>& titles) {
    std::string text;
    for (const auto& t : titles) {
      home.write(t + ".mid", test::Header(0, 1, 96));
      text += t + "\t" + home.file(t + ".mid") + "\t+0\t1\r\n";
    }
    home.write(n == 0 ? "LYRAN.DT0" : "LYRAN.DT1", text);
  }
  std::string Playing() const { return FileNamePart(device.openFile); }
};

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

TEST(Transport, PlayWhilePlayingDoesNothingAndWhilePausedResumes) {
  PlayRun r;
  r.List(0, {"a", "b"});
  r.transport.PlayBitBtnClick();
  r.device.FinishAndDeliver();
  ASSERT_EQ(r.Playing(), "b.mid");
  auto opens = r.device.log.size();
  r.transport.PlayBitBtnClick();
  EXPECT_EQ(r.device.log.size(), opens);

  r.transport.PauseBitBtnClick();
  EXPECT_EQ(r.device.Mode(), DeviceMode::Paused);
  EXPECT_TRUE(r.main.pauseOn);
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

struct ResetRun : PlayRun {
  ResetRun() {
    st.settings.SENDRST = 1;
    home.write("LYRAN_GM.MID", "MThd reset");
  }
};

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
  EXPECT_EQ(r.Playing(), "a.mid");
  EXPECT_EQ(r.transport.Run().SongIndex(), 0);
}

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
  EXPECT_FALSE(r.openTimer.Enabled());

  PlayRun early;
  early.st.settings.ATSTART = 1;
  early.List(0, {"a", "b"});
  ArmAutoStart(early.st.settings, early.openTimer, early.main);
  early.transport.PlayBitBtnClick();
  early.device.FinishAndDeliver();
  early.transport.OpenTimerTimer();  // empties the display; its Play does nothing
  EXPECT_EQ(early.Playing(), "b.mid");
  EXPECT_EQ(early.main.caption, "");
}

// The first Open may wait for the SoundFont with the event loop running: the auto start's
// timer must not fire into it again.
TEST(Transport, AnAutoStartWaitingInOpenIsNotStartedAgain) {
  PlayRun r;
  r.st.settings.ATSTART = 1;
  r.List(0, {"a", "b"});
  ArmAutoStart(r.st.settings, r.openTimer, r.main);
  int nested = 0;
  r.device.onOpen = [&] {
    if (r.openTimer.Armed() && nested++ == 0) r.transport.OpenTimerTimer();
  };
  r.transport.OpenTimerTimer();
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(r.Playing(), "a.mid");
}

TEST(Transport, AFailingAutoStartIsNotRetried) {
  PlayRun r;
  r.st.settings.ATSTART = 1;  // no list file: Play throws the file error
  ArmAutoStart(r.st.settings, r.openTimer, r.main);
  EXPECT_THROW(r.transport.OpenTimerTimer(), std::runtime_error);
  EXPECT_FALSE(r.openTimer.Enabled());
}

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
  r.transport.IntroTimerTimer();
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
  EXPECT_EQ(r.main.caption, ".. Intro Play End");
  EXPECT_FALSE(r.introTimer.Enabled());
}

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
    EXPECT_EQ(r.device.PendingNotices(), 0);
  };
  PlayRun r;
  r.List(0, {"a", "b", "c"});
  r.transport.PlayBitBtnClick();
  r.introTimer.SetEnabled(true);
  r.device.failOpen = true;
  r.device.FinishAndDeliver();
  ASSERT_EQ(r.messages.shown.size(), 1u);
  EXPECT_EQ(r.messages.shown[0], unplayable + "\r\nopen failed: " + r.home.file("b.mid"));
  EXPECT_EQ(r.main.displays.back(), std::make_pair(std::string("b"), 2));  // shown before the box
  EXPECT_EQ(r.main.caption, "");
  EXPECT_TRUE(r.view.lines.empty());
  expectStopped(r);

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
  u.device.failOpen = true;
  u.transport.PlayBitBtnClick();
  ASSERT_EQ(u.messages.shown.size(), 1u);
  EXPECT_EQ(u.messages.shown[0], unplayable + "\r\nopen failed: " + u.home.file("LYRAN_GM.MID"));
  expectStopped(u);
}

TEST(Transport, ASinglePlayWhoseFileFailsAfterItsResetSignalEndsSinglePlay) {
  ResetRun r;
  r.home.write("one.mid", "MThd");
  r.transport.PlayAlone(r.home.file("one.mid"));
  EXPECT_EQ(r.Playing(), "LYRAN_GM.MID");
  EXPECT_TRUE(r.main.playOn);
  r.device.failOpen = true;
  r.device.FinishAndDeliver();
  ASSERT_EQ(r.messages.shown.size(), 1u);
  EXPECT_EQ(r.messages.shown[0].rfind(Sjis("選択されたＭＩＤＩファイルは再生できない形式です\r\n"), 0), 0u);
  EXPECT_FALSE(r.main.playOn);
  EXPECT_FALSE(r.transport.Run().SinglePlay());
  EXPECT_EQ(r.device.Mode(), DeviceMode::NotOpen);
}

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

}  // namespace
}  // namespace lyran
