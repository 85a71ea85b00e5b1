/*
 * Drives the automatic conversion of a chosen song file with fakes that record what they are asked
 * to do. PlayChosenFile plays a MIDI file at once; for a foreign format it asks for a target
 * directory, starts a converter and hands the runner an end handler. The fake runner keeps that
 * handler, so a test decides when the converter ends and what lies in the fake file sets at that
 * moment. The last part joins TransportSinglePlay to a real Transport over a fake device and
 * checks the device log, the captions and the state of the run.
 */
#include "convert/auto_convert.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "convert/transport_single_play.h"
#include "core/cp932.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using Words = std::vector<std::string>;
using test::FakeMainView;
using test::FakeMessages;

// A disk made of two sets. A path in programs exists and may be run, a path in files merely
// exists, so a test can tell a converter that is absent from one that is there but cannot be run.
struct FakeFiles : FileProbe {
  bool Exists(const std::string& p) override { return files.count(p) || programs.count(p); }
  bool IsExecutable(const std::string& p) override { return programs.count(p); }
  std::set<std::string> files;
  // /prog/cvt belongs here although the command for "cvt % -v" starts with the bare word cvt:
  // BuildConverterCommand still gives /prog/cvt as that command's converter.
  std::set<std::string> programs{"/prog/CVS.EXE", "/prog/SNG2S.EXE", "/prog/cvt"};
};

// Stands for a converter that runs until the test calls the stored onEnd. Nothing ends by itself,
// so a test can look at the state during the wait.
struct FakeRunner : ProgramRunner {
  struct Run {
    Words words;
    EndHandler onEnd;
  };
  bool Start(const Words& words, EndHandler onEnd) override {
    // Recorded before the refusal, so attempts also holds starts that failed, while runs holds the
    // accepted ones alone.
    attempts.push_back(words);
    if (refuse) return false;
    runs.push_back({words, std::move(onEnd)});
    return true;
  }
  bool refuse = false;
  std::vector<Words> attempts;
  std::vector<Run> runs;
};

// The dialog gives its answer through AppState::DirectoryChoice. The fake notes what stood there
// on entry before it writes its own answer.
struct FakeTarget : TargetDirectoryChooser {
  explicit FakeTarget(AppState& st) : st(st) {}
  void ChooseTargetDirectory() override {
    ++shown;
    choiceOnEntry = st.DirectoryChoice;
    st.DirectoryChoice = answer;
  }
  AppState& st;
  std::string answer;
  // Differs from the empty string the tests expect, so a dialog that was not opened cannot pass
  // for one that found an empty choice.
  std::string choiceOnEntry = "unset";
  int shown = 0;
};

struct FakeSingle : SinglePlayStart {
  void PlayAlone(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

// Members are built in the order of their declaration: st and the fakes must stand before convert,
// which is given them, and they outlive it. The constructor body fills in the directories after
// convert is built, so the expected commands hold only if the settings are read when a file is
// chosen.
struct World {
  World() {
    st.ProgramDir = "/prog/";
    st.settings.LST0DIR = "/midi/";
    st.settings.LST1DIR = "/midi1/";
  }
  AppState st;
  FakeFiles files;
  FakeRunner runner;
  FakeMainView main;
  FakeMessages messages;
  FakeTarget target{st};
  FakeSingle single;
  AutoConvert convert{st, {files, runner, main, messages, target, single}};

  // Gives the texts shown in the main view in their order, and checks on the way that every one
  // was shown with kind 1.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const auto& [text, kind] : main.displays) {
      EXPECT_EQ(kind, 1) << text;
      texts.push_back(text);
    }
    return texts;
  }
};

// Makes paths too long for the queue: "/" + 250 + "/TUNE.MID" is 260 bytes, and ShortString keeps
// 255.
const std::string kLong(250, 'x');

// Each row goes through PlayChosenFile in a World of its own. If a converter was started, the test
// then ends it by hand and compares what was played, shown and reported.
TEST(AutoConvertTest, ChosenFiles) {
  const std::string AUTO = ".. AUTO CONVERT", FAILED = Sjis(".. コンバートに失敗");
  // The first value tells whether a signal ended the program; the second is the exit status, or
  // the signal's number.
  const ProgramEnd ok{false, 0}, error{false, 1}, odd{false, 2}, killed{true, 9};
  // The defaults describe the plain success: target "0", a converter that runs and writes its
  // output. A row names just what differs. Designated initializers must keep the order of
  // declaration, so moving a field here can break rows that compile now.
  struct Case {
    const char* what;
    std::string path;
    // "0" stands for LST0DIR and "1" for LST1DIR; other text is a directory that gets a "/" if it
    // lacks one, so "/out" reaches the converter as "/O/out/".
    std::string answer = "0";   // what the target dialog answers ("" cancelled)
    std::string lst0 = "/midi/";
    // "%" is where the source path goes and "#" where the target directory goes: with
    // /songs/TUNE.RCP and /midi/ this gives /prog/CVS.EXE, /songs/TUNE.RCP, -Flog, -O/midi/.
    std::string rcpTemplate = "CVS.EXE % -Flog -O#";
    std::set<std::string> files = {};
    bool converterRuns = true;   // /prog/CVS.EXE may be run, or is a file that is no program
    bool startFails = false;
    ProgramEnd end = {};
    bool writesOutput = true;
    // expected
    bool dialog = true;
    // Empty means that no start may be attempted, except in the row with startFails, where the
    // attempts are not compared.
    Words command = {};
    std::vector<std::string> notices = {};
    std::vector<std::string> played = {};   // once the converter has ended
    int messages = 0;
  } cases[] = {
      {.what = "a MIDI file plays at once", .path = "/songs/TUNE.MID", .dialog = false, .played = {"/songs/TUNE.MID"}},
      {.what = "in any letter case", .path = "/songs/tune.mid", .dialog = false, .played = {"/songs/tune.mid"}},
      {.what = "a foreign file waits for its converter", .path = "/songs/TUNE.RCP",
       .command = {"/prog/CVS.EXE", "/songs/TUNE.RCP", "-Flog", "-O/midi/"}, .notices = {AUTO},
       .played = {"/midi/TUNE.MID"}},
      {.what = "lower case", .path = "/songs/tune.rcp", .command = {"/prog/CVS.EXE", "/songs/tune.rcp", "-Flog", "-O/midi/"},
       .notices = {AUTO}, .played = {"/midi/tune.MID"}},
      {.what = "two dots: no target", .path = "/songs/TUNE.V2.RCP", .dialog = false,
       .notices = {Sjis(".. 対象外ファイル")}},
      {.what = "a drive-like directory with a dot", .path = "/media/C:/MY.DIR/TUNE.SNG", .answer = "1",
       .command = {"/prog/SNG2S.EXE", "/media/C:/MY.DIR/TUNE.SNG", "/O/midi1/"}, .notices = {AUTO},
       .played = {"/midi1/TUNE.MID"}},
      {.what = "another directory", .path = "/my.dir/tune.sng", .answer = "/out",
       .command = {"/prog/SNG2S.EXE", "/my.dir/tune.sng", "/O/out/"}, .notices = {AUTO}, .played = {"/out/tune.MID"}},
      {.what = "the root as target", .path = "/my.dir/tune.sng", .answer = "/",
       .command = {"/prog/SNG2S.EXE", "/my.dir/tune.sng", "/O/"}, .notices = {AUTO}, .played = {"/tune.MID"}},
      {.what = "two blanks before %", .path = "/songs/TUNE.RCP", .rcpTemplate = "CVS.EXE  % -Flog -O#",
       .notices = {Sjis(".. コンバータがない")}},
      {.what = "a template without %", .path = "/songs/TUNE.RCP", .rcpTemplate = "CVS.EXE -O#",
       .notices = {Sjis(".. コンバータがない")}},
      {.what = "an empty template", .path = "/songs/TUNE.RCP", .rcpTemplate = "", .notices = {Sjis(".. コンバータがない")}},
      {.what = "a converter that is no program", .path = "/songs/TUNE.RCP", .converterRuns = false,
       .notices = {Sjis(".. コンバータがない")}},
      {.what = "a template without # runs by the program search", .path = "/songs/TUNE.RCP",
       .rcpTemplate = "cvt % -v", .command = {"cvt", "/songs/TUNE.RCP", "-v"}, .notices = {AUTO},
       .played = {"/midi/TUNE.MID"}},
      {.what = "an empty LST0DIR as target", .path = "/songs/TUNE.RCP", .lst0 = "",
       .command = {"/prog/CVS.EXE", "/songs/TUNE.RCP", "-Flog", "-O"}, .notices = {AUTO}, .played = {"TUNE.MID"}},
      {.what = "an output file already there", .path = "/songs/TUNE.RCP", .files = {"/midi/TUNE.MID"},
       .notices = {Sjis(".. 同名ファイルあり")}},
      {.what = "the target dialog cancelled", .path = "/songs/TUNE.RCP", .answer = ""},
      {.what = "a converter that cannot start", .path = "/songs/TUNE.RCP", .startFails = true,
       .notices = {AUTO, FAILED}},
      {.what = "no output after an error status", .path = "/songs/TUNE.RCP", .end = error, .writesOutput = false,
       .command = {"/prog/CVS.EXE", "/songs/TUNE.RCP", "-Flog", "-O/midi/"}, .notices = {AUTO, FAILED}},
      {.what = "no output after a signal", .path = "/songs/TUNE.RCP", .end = killed, .writesOutput = false,
       .command = {"/prog/CVS.EXE", "/songs/TUNE.RCP", "-Flog", "-O/midi/"}, .notices = {AUTO, FAILED}},
      {.what = "no output after success: single play reports it", .path = "/songs/TUNE.RCP", .end = ok,
       .writesOutput = false, .command = {"/prog/CVS.EXE", "/songs/TUNE.RCP", "-Flog", "-O/midi/"},
       .notices = {AUTO}, .played = {"/midi/TUNE.MID"}},
      {.what = "output after an odd status plays", .path = "/songs/TUNE.RCP", .end = odd,
       .command = {"/prog/CVS.EXE", "/songs/TUNE.RCP", "-Flog", "-O/midi/"}, .notices = {AUTO},
       .played = {"/midi/TUNE.MID"}},
      {.what = "output after a signal plays", .path = "/songs/TUNE.RCP", .end = killed,
       .command = {"/prog/CVS.EXE", "/songs/TUNE.RCP", "-Flog", "-O/midi/"}, .notices = {AUTO},
       .played = {"/midi/TUNE.MID"}},
      {.what = "a MIDI path the queue would cut", .path = "/" + kLong + "/TUNE.MID", .dialog = false,
       .notices = {Sjis(".. パスが長すぎる")}, .messages = 1},
      {.what = "an output path the queue would cut", .path = "/songs/TUNE.RCP", .answer = "/" + kLong,
       .notices = {Sjis(".. パスが長すぎる")}, .messages = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.st.settings.LST0DIR = c.lst0;
    w.st.settings.CNVTRCP = c.rcpTemplate;
    w.files.files = c.files;
    // Moves the converter from programs to files: it still exists, but IsExecutable now says no.
    if (!c.converterRuns) {
      w.files.programs.erase("/prog/CVS.EXE");
      w.files.files.insert("/prog/CVS.EXE");
    }
    w.target.answer = c.answer;
    w.runner.refuse = c.startFails;

    w.convert.PlayChosenFile(c.path);

    // The kind of the file alone decides this. A MIDI file or a non-target spares the dialog,
    // while a row with an unusable template or converter still expects it once.
    EXPECT_EQ(w.target.shown, c.dialog ? 1 : 0);
    if (c.dialog) {
      // The choice must be empty when the dialog opens; otherwise a cancel could be taken for an
      // answer left from an earlier conversion.
      EXPECT_EQ(w.target.choiceOnEntry, "");
    }
    // A refused start is recorded in attempts too, but its row leaves command empty, so the
    // comparison would not fit it.
    if (!c.startFails) {
      EXPECT_EQ(w.runner.attempts, c.command.empty() ? std::vector<Words>{} : std::vector<Words>{c.command});
    }
    if (!w.runner.runs.empty()) {
      EXPECT_TRUE(w.single.played.empty()) << "plays before its converter ended";
      const std::string output = c.played.empty() ? "" : c.played[0];
      // The output must be there before onEnd is called, because the outcome hangs on both: a
      // failed end without output gives the failure notice, a failed end with output plays, and a
      // success without output goes on to single play.
      if (c.writesOutput) w.files.files.insert(output);
      w.runner.runs[0].onEnd(c.end);
    }
    EXPECT_EQ(w.single.played, c.played);
    EXPECT_EQ(w.Notices(), c.notices);
    EXPECT_EQ(static_cast<int>(w.messages.shown.size()), c.messages);
  }
}

// A second conversion started during the first one's wait plays its own result when
// its own converter ends, whichever ends first.
TEST(AutoConvertTest, EachConversionPlaysItsOwnResult) {
  World w;
  w.target.answer = "0";
  w.convert.PlayChosenFile("/songs/A.RCP");
  w.convert.PlayChosenFile("/songs/B.SNG");
  ASSERT_EQ(w.runner.runs.size(), 2u);
  // Put in place after both starts, since an output file already there would have stopped its
  // conversion with the same-name notice.
  w.files.files = {"/midi/A.MID", "/midi/B.MID"};
  w.runner.runs[1].onEnd({});
  EXPECT_EQ(w.single.played, (Words{"/midi/B.MID"}));
  w.runner.runs[0].onEnd({});
  EXPECT_EQ(w.single.played, (Words{"/midi/B.MID", "/midi/A.MID"}));
}

// The runner may still hold an end handler when the AutoConvert that made it is destroyed. Calling
// it then must neither play anything nor reach into the destroyed object.
TEST(AutoConvertTest, EndAfterTheCommandWentIsDropped) {
  World w;
  w.target.answer = "0";
  // Kept on the heap, so that it can be destroyed while the World and the stored handler live on.
  auto convert = std::make_unique<AutoConvert>(
      w.st, ConvertPorts{w.files, w.runner, w.main, w.messages, w.target, w.single});
  convert->PlayChosenFile("/songs/A.RCP");
  ASSERT_EQ(w.runner.runs.size(), 1u);
  convert.reset();
  w.runner.runs[0].onEnd({});
  EXPECT_TRUE(w.single.played.empty());
}

// AUTOVOL is 0 here, so the song start never turns to the volume.
struct UnusedSongVolume : SongVolume {
  void ApplySongVolume(const std::string&) override {}
  void RestoreReferenceVolume() override {}
};

// Single play through the transport: the run stops, the file is the whole queue, and
// single play's own messages tell of a missing file.
class TransportSinglePlayTest : public ::testing::Test {
 protected:
  // With SENDRST at 0 a song starts without a reset signal before it. The handler passes the
  // device's notices to the transport, which is how a run learns that a song has ended.
  TransportSinglePlayTest() {
    w.st.settings.SENDRST = 0;
    w.device.SetNoticeHandler([this] { transport.MediaPlayer1Notify(); });
  }
  // The order matters: starter takes w.ctx and songVolume, transport takes starter, and single
  // takes transport.
  test::FakeWorld w;
  UnusedSongVolume songVolume;
  SongStarter starter{w.ctx, songVolume, ""};
  Transport transport{w.ctx, starter};
  TransportSinglePlay single{transport};
  test::TempDir dir;
};

TEST_F(TransportSinglePlayTest, StopsTheRunAndPlaysTheFileAlone) {
  dir.write("A.MID", test::SimpleSong(60, 2));
  dir.write("B.MID", test::SimpleSong(64, 2));
  transport.PlayAlone(dir.file("A.MID"));
  ASSERT_EQ(w.device.openFile, dir.file("A.MID"));
  // Drops the steps that started A.MID, so the log below holds those of single play alone.
  w.device.log.clear();

  single.PlayAlone(dir.file("B.MID"));
  EXPECT_EQ(w.device.log, (Words{"Stop", "Close", "Open " + dir.file("B.MID"), "Play"}));
  EXPECT_EQ(w.st.MainListBox.Lines(), (Words{dir.file("B.MID")}));
  EXPECT_EQ(transport.Run().SongIndex(), 0);
  EXPECT_TRUE(transport.Run().SinglePlay());
  EXPECT_EQ(w.view.caption, "SINGLE PLAY MODE");
  EXPECT_EQ(w.main.caption, "B.MID");

  w.device.DeliverNotices();   // Stop's notice finds the new file playing
  EXPECT_EQ(w.device.Mode(), DeviceMode::Playing);
  // The queue held one file, so its end also ends single play.
  w.device.FinishAndDeliver();
  EXPECT_FALSE(transport.Run().SinglePlay());
}

// A run that stands at its second song's reset signal: the file alone starts from the
// first position, after a reset signal of its own.
TEST_F(TransportSinglePlayTest, StartsAfreshFromARunsResetSignal) {
  // The reset signal's file is looked for in the program directory, so that must be the temporary
  // one for the LYRAN_GM.MID written next.
  w.st.ProgramDir = dir.dir();
  dir.write("LYRAN_GM.MID", "MThd reset");
  std::filesystem::create_directories(dir.path() / "run");
  dir.write("run/A.MID", test::SimpleSong(60, 2));
  dir.write("run/C.MID", test::SimpleSong(62, 2));
  dir.write("B.MID", test::SimpleSong(64, 2));
  w.st.settings.PLAYMOD = EASY;
  w.st.settings.EASYDIR = dir.file("run/");
  w.st.settings.SENDRST = 1;
  transport.PlayBitBtnClick();
  // The first finish ends the reset signal before A.MID, the second ends A.MID itself. The run
  // then stands at the reset signal before its second song, as the two assertions confirm.
  w.device.FinishAndDeliver();
  w.device.FinishAndDeliver();
  ASSERT_EQ(w.main.caption, ".. No.2");
  ASSERT_TRUE(transport.Run().ResetSignalPlaying());
  w.device.log.clear();

  single.PlayAlone(dir.file("B.MID"));
  // The reset signal is opened again instead of B.MID, although one was already playing: that one
  // belonged to the stopped run.
  EXPECT_EQ(w.device.log, (Words{"Stop", "Close", "Open " + dir.file("LYRAN_GM.MID"), "Play"}));
  EXPECT_EQ(transport.Run().SongIndex(), 0);
  EXPECT_TRUE(transport.Run().SinglePlay());
  EXPECT_EQ(w.main.caption, ".. No.1");
  w.device.DeliverNotices();   // Stop's notice finds the reset signal playing
  w.device.FinishAndDeliver();
  EXPECT_EQ(w.device.openFile, dir.file("B.MID"));
  EXPECT_EQ(w.main.caption, "B.MID");
  w.device.FinishAndDeliver();
  EXPECT_EQ(w.device.Mode(), DeviceMode::NotOpen);
  EXPECT_FALSE(transport.Run().SinglePlay());
}

// The caption still shows the file's name, but with kind 2 where the conversion notices above use
// kind 1, and the message box text is single play's own.
TEST_F(TransportSinglePlayTest, MissingFileGetsSinglePlaysMessage) {
  single.PlayAlone(dir.file("GONE.MID"));
  EXPECT_EQ(w.main.caption, "GONE.MID");
  EXPECT_EQ(w.main.kind, 2);
  EXPECT_EQ(w.messages.shown, (Words{Sjis("選択されたＭＩＤＩファイルが見つかりません")}));
}

}  // namespace
}  // namespace lyran
