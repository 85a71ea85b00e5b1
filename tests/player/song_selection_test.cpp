/*
 * Fills the play queue from list files, from the hour's entry in a time program and from a
 * directory scan, and compares the result with exact queue lines and view lines. The list tests
 * write bytes into a temporary directory, set the order, hand the fake random source a script of
 * draws and call BuildListQueue. In NEW and RND each scripted number is a position in what remains
 * of the candidates, so a test decides which song comes next. The EASY tests do the same with real
 * files on disk and ScanEasyDirectory. Queue, view, messages and settings live in one FakeWorld,
 * so a second build within a test starts from what the first one left.
 */
#include "player/song_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using Lines = std::vector<std::string>;

// Ends every line, the last one too, with CR LF, so an empty string in the vector becomes a blank
// line in the file.
std::string CrLf(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Keeps the two lists in different directories, list 1 one level below list 0, so a build that
// looks for a list in the other list's directory finds no file.
class SongSelectionTest : public ::testing::Test {
 protected:
  SongSelectionTest() {
    std::filesystem::create_directories(home.path() / "one");
    w.st.List0FileDir = home.dir();
    w.st.List1FileDir = home.dir() + "one/";
  }
  void WriteList(int list, const Lines& lines) { WriteListBytes(list, CrLf(lines)); }
  void WriteListBytes(int list, const std::string& bytes) {
    home.write(list == 0 ? "LYRAN.DT0" : "one/LYRAN.DT1", bytes);
  }
  // Replaces the whole script, so draws left over from an earlier build in the same test cannot
  // leak into this one.
  void Build(int list, OrderMode order, std::deque<int> script = {}) {
    w.st.settings.RNDMODE = order;
    w.random.script = std::move(script);
    BuildListQueue(w.ctx, list);
  }
  const Lines& Queue() const { return w.st.MainListBox.Lines(); }

  test::TempDir home;
  test::FakeWorld w;
};

// Fields are title, path, volume and rank. The view lines expected below show ranks 0, 1 and 2 as
// L, M and S; the rank 3 song is the one the tests call R, and it never reaches a queue.
const Lines kMixed = {
    "!2 Song\tp2\t+0\t1",
    "Apple\tpa\t-1\t0",
    "!1 Zed\tpz\t+2\t2",
    "Rare\tpr\t+0\t3",
    "",                      // no TAB: names no song
    "banana\tpb\t+0\t1",
    "2 !x\tpx\t+0\t1",       // marked too: "2 !" occurs in the marks
};

// Marks are cut before sorting: "!2 Song" becomes "Song" and "2 !x" becomes "x". The sort ignores
// letter case, because by plain byte values "Zed" would come before "banana" and "x".
TEST_F(SongSelectionTest, NorQueuesByTitleWithoutMarksAndWithoutRSongs) {
  WriteList(0, kMixed);
  Build(0, NOR);
  EXPECT_EQ(Queue(), (Lines{"Apple\tpa\t-1\t0", "banana\tpb\t+0\t1", "Song\tp2\t+0\t1", "x\tpx\t+0\t1",
                            "Zed\tpz\t+2\t2"}));
  // The view repeats the queue row by row as rank letter, volume and title, without the path.
  EXPECT_EQ(w.view.lines, (Lines{"L -1 Apple", "M +0 banana", "M +0 Song", "M +0 x", "S +2 Zed"}));
  EXPECT_FALSE(w.st.MainListBox.Sorted());
  EXPECT_EQ(w.st.QueueList, 0);
  EXPECT_EQ(w.random.state, 1u);   // no draw
}

// Marked songs go in first, sorted and with their marks kept. They still sit among the candidates
// and cost a draw each, but are dropped when drawn so that they do not play twice. An L song that
// is drawn is queued and put back once at the end of the candidates with rank 1, which is why
// "Apple" appears as L and later as M.
TEST_F(SongSelectionTest, NewQueuesMarkedSongsFirstThenDrawsTheRest) {
  WriteList(1, kMixed);
  // Candidates in file order: !2 Song, Apple(L), !1 Zed, Rare(R), banana, 2 !x.
  Build(1, NEW, {0 /* !2 Song: dropped */, 0 /* Apple: queued, copy joins the end */,
                 4 /* the copy */, 2 /* banana */, 0 /* !1 Zed: dropped */, 0 /* Rare */,
                 0 /* 2 !x: dropped */});
  // Six candidates and one copy make seven draws. Numbers left in the script would mean that a
  // dropped song was skipped without its draw.
  EXPECT_TRUE(w.random.script.empty());
  EXPECT_EQ(Queue(), (Lines{"!1 Zed\tpz\t+2\t2", "!2 Song\tp2\t+0\t1", "2 !x\tpx\t+0\t1", "Apple\tpa\t-1\t0",
                            "Apple\tpa\t-1\t1", "banana\tpb\t+0\t1"}));
  EXPECT_EQ(w.view.lines, (Lines{"S +2 !1 Zed", "M +0 !2 Song", "M +0 2 !x", "L -1 Apple", "M -1 Apple",
                                 "M +0 banana"}));
  EXPECT_EQ(w.st.QueueList, 1);
  EXPECT_FALSE(w.st.MainListBox.Sorted());
}

// Only a rank 2 song takes a second draw, right after the one that picked it: 4 queues it, 5 loses
// it. "Rare" is dropped on its single draw. The marked song gets no head start in this order and
// is drawn like the others, its copy included.
TEST_F(SongSelectionTest, RndKeepsMarksAndQueuesSWhenItsSecondDrawIsBelowFive) {
  WriteList(0, {"Short\tps\t+0\t2", "Mid\tpm\t+0\t1", "Rare\tpr\t+0\t3", "!1 Long\tpl\t+1\t0"});
  Build(0, RND, {3 /* !1 Long */, 0 /* Short */, 4 /* below 5 */, 2 /* the copy */, 1 /* Rare */, 0 /* Mid */});
  EXPECT_TRUE(w.random.script.empty());
  EXPECT_EQ(Queue(), (Lines{"!1 Long\tpl\t+1\t0", "Short\tps\t+0\t2", "!1 Long\tpl\t+1\t1", "Mid\tpm\t+0\t1"}));
  EXPECT_EQ(w.view.lines, (Lines{"L +1 !1 Long", "S +0 Short", "M +1 !1 Long", "M +0 Mid"}));

  // After "Short" is lost to the 5, the four zeros draw "Mid", "Rare", "!1 Long" and its copy.
  // Three of these are queued.
  Build(0, RND, {0 /* Short */, 5 /* not below 5 */, 0, 0, 0, 0});
  EXPECT_EQ(std::count(Queue().begin(), Queue().end(), "Short\tps\t+0\t2"), 0);
  EXPECT_EQ(Queue().size(), 3u);
}

// List number 2 means both files together. A song that stands in both is kept twice, since nothing
// removes duplicates.
TEST_F(SongSelectionTest, TwoListsBuildFromListOneThenListZero) {
  WriteList(0, {"a0\tp\t+0\t1", "both\tp\t+0\t1"});
  WriteList(1, {"a1\tp\t+0\t1", "both\tp\t+0\t1"});
  Build(2, RND, {0, 0, 0, 0});   // always the first line: the building list's own order
  EXPECT_EQ(Queue(), (Lines{"a1\tp\t+0\t1", "both\tp\t+0\t1", "a0\tp\t+0\t1", "both\tp\t+0\t1"}));
  EXPECT_EQ(w.st.QueueList, 2);
  // The same four songs sorted by title, whichever file they came from.
  Build(2, NOR);
  EXPECT_EQ(Queue(), (Lines{"a0\tp\t+0\t1", "a1\tp\t+0\t1", "both\tp\t+0\t1", "both\tp\t+0\t1"}));
}

// Asking for both lists fails as well, although list 0 can be read: none of its songs may be
// queued on its own. The view keeps its earlier line, so a failed build must not clear it.
TEST_F(SongSelectionTest, AMissingListEndsTheBuildWithTheQueueEmpty) {
  WriteList(0, {"a0\tp\t+0\t1"});
  w.view.lines = {"earlier"};
  for (int list : {1, 2}) {
    for (OrderMode order : {NOR, NEW, RND}) {
      w.st.settings.RNDMODE = order;
      EXPECT_THROW(BuildListQueue(w.ctx, list), std::runtime_error);
      EXPECT_TRUE(Queue().empty());
      EXPECT_EQ(w.view.lines, Lines{"earlier"});
    }
  }
}

// The rank is the text between the third TAB and the next TAB or the line's end. The error quotes
// that text, so a missing field and an empty one both read ''. An empty error in the table means
// that the build has to succeed.
TEST_F(SongSelectionTest, ARankThatIsNotANumberEndsTheBuild) {
  struct Case {
    std::string line;
    std::string error;
  } cases[] = {
      {"t\tp\t+0\tM", "'M' は整数ではありません"},
      {"t\tp\t+0\t1\t", ""},                                   // four TABs, rank "1": fine
      {"t\tp\t+0\t\tx", "'' は整数ではありません"},            // four TABs, empty rank
      {"t\tp\t+0", "'' は整数ではありません"},                 // no rank field at all
      {"t\tp", "'' は整数ではありません"},
      {"t\tp\tloud\t1", ""},                                   // AutoVolume is not checked here
  };
  for (const auto& c : cases) {
    // The bad line stands second, so an empty queue after the error shows that the good line
    // before it was not left behind.
    WriteList(0, {"good\tg\t+0\t1", c.line});
    for (OrderMode order : {NOR, NEW, RND}) {
      // The round before may have filled the queue. Clearing it here makes the emptiness check
      // speak for this build alone.
      w.st.MainListBox.Clear();
      try {
        Build(0, order);
        // Reached only when the build did not throw, so a case that expects an error fails here.
        EXPECT_EQ(c.error, "") << c.line;
        EXPECT_FALSE(Queue().empty());
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.error) << c.line;
        EXPECT_TRUE(Queue().empty());
      }
    }
  }
  // The volume text goes into the view as it stands, number or not.
  WriteList(0, {"t\tp\tloud\t1"});
  Build(0, NOR);
  EXPECT_EQ(w.view.lines, Lines{"M loud t"});
}

TEST_F(SongSelectionTest, BadBytesInAListNeverSplitWrong) {
  // A Shift-JIS title whose characters end in 0x5C ("\"), a 100 000-byte line, CR-only and
  // LF-only line ends and a Ctrl-Z that ends the text.
  const std::string sjisTitle = "\x83\x5c\x83\x74\x83\x67\x95\x5c";
  // One line for each hazard: a lone CR, a lone LF, an overlong line, and text behind a Ctrl-Z. A
  // line is cut at 255 bytes: "huge" and its fields with the last TAB take 12, which leaves 243 of
  // the 100 000 x characters.
  WriteListBytes(0, sjisTitle + "\tC:/\x95\x5c.MID\t+1\t1\r" + "lf\tp\t+0\t1\n" + "huge\tp\t+0\t1\t" +
                        std::string(100000, 'x') + "\r\n" + "kept\tp\t+0\t1\x1a" + "lost\tp\t+0\t1\r\n");
  Build(0, NOR);
  EXPECT_EQ(Queue(), (Lines{"huge\tp\t+0\t1\t" + std::string(255 - 12, 'x'), "kept\tp\t+0\t1", "lf\tp\t+0\t1",
                            sjisTitle + "\tC:/\x95\x5c.MID\t+1\t1"}));
  EXPECT_EQ(w.view.lines.back(), "M +1 " + sjisTitle);

  // An empty file is no error. It gives an empty queue and also clears the view lines that the
  // build above left.
  WriteListBytes(0, "");
  Build(0, RND);
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(w.view.lines.empty());

  // The bytes come from a fixed formula, so each run sees the same data. A build may finish or
  // report a rank that is no number; an exception of another type ends the test as a failure.
  std::string binary;
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 7919 + i / 13) % 256);
  WriteListBytes(0, binary);
  for (OrderMode order : {NOR, NEW, RND}) {
    try {
      Build(0, order);
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("は整数ではありません"), std::string::npos);
    }
  }
}

// --- the time program ---------------------------------------------------------------

TEST(CurrentBandList, FollowsTheStartHoursOnTheClock) {
  // The string holds six start hours of two digits. "060912131722" starts its bands at 6, 9, 12,
  // 13, 17 and 22, so hour 5 still belongs to band 5, which runs on past midnight. Where two bands
  // start at the same hour the later one wins: in "060912121722" hour 12 gives band 3.
  struct Case {
    std::string timband;
    int hour;
    int band;
  } cases[] = {
      {"060912131722", 23, 5}, {"060912131722", 5, 5},  {"060912131722", 0, 5},
      {"060912131722", 6, 0},  {"060912131722", 8, 0},  {"060912131722", 9, 1},
      {"060912131722", 12, 2}, {"060912131722", 13, 3}, {"060912131722", 16, 3},
      {"060912131722", 17, 4}, {"060912131722", 21, 4}, {"060912131722", 22, 5},
      {"060912121722", 12, 3},                          // band 2 is empty
      {"xx0912131722", 0, 0},  {"xx0912131722", 23, 5}, // a pair that is no number is 0
      // Hours out of order: each band lasts until the next start on the clock.
      {"220609121317", 23, 0}, {"220609121317", 3, 0},  {"220609121317", 7, 1},
      {"220609121317", 17, 5}, {"220609121317", 12, 3},
  };
  for (const auto& c : cases) {
    test::FakeWorld w;
    w.st.settings.TIMBAND = c.timband;
    w.clock.hour = c.hour;
    // PROGRM holds a list number for each band. First only the expected band says 1, then only
    // that band says 0, so a lookup in another band gives the wrong answer both times.
    for (int k = 0; k < 6; ++k) w.st.settings.PROGRM[k] = k == c.band;
    EXPECT_EQ(CurrentBandList(w.ctx), 1) << c.timband << " at " << c.hour;
    for (int k = 0; k < 6; ++k) w.st.settings.PROGRM[k] = k != c.band;
    EXPECT_EQ(CurrentBandList(w.ctx), 0) << c.timband << " at " << c.hour;
  }
}

// The strings are 11, 13 and 0 characters long instead of 12. Every band is set to list 1, so a
// result of 0 cannot have been read from a band.
TEST(CurrentBandList, ABandOfTheWrongLengthGivesListZero) {
  test::FakeWorld w;
  for (int k = 0; k < 6; ++k) w.st.settings.PROGRM[k] = 1;
  w.clock.hour = 23;
  for (const char* timband : {"06091213172", "0609121317220", ""}) {
    w.st.settings.TIMBAND = timband;
    EXPECT_EQ(CurrentBandList(w.ctx), 0) << timband;
  }
}

// --- EASY ---------------------------------------------------------------------------

class EasyTest : public ::testing::Test {
 protected:
  // Three of the six files end in ".mid" in some letter case. The others and the directory named
  // "folder.MID" must be passed over, the last one although its name matches.
  EasyTest() {
    for (const char* name : {"b.mid", "A.MID", "c.Mid", "notes.txt", "d.midi", "MID"}) home.write(name, "MThd");
    std::filesystem::create_directories(home.path() / "folder.MID");
  }
  test::TempDir home;
  test::FakeWorld w;
};

TEST_F(EasyTest, NorAndNewQueueTheSortedPathsOfEveryMidFile) {
  w.st.settings.EASYDIR = home.dir();
  for (OrderMode order : {NOR, NEW}) {
    w.st.settings.RNDMODE = order;
    ScanEasyDirectory(w.ctx);
    const std::string d = home.dir();
    EXPECT_EQ(w.st.MainListBox.Lines(), (Lines{d + "A.MID", d + "b.mid", d + "c.Mid"}));
    EXPECT_EQ(w.view.lines, (Lines{"001 " + d + "A.MID", "002 " + d + "b.mid", "003 " + d + "c.Mid"}));
    EXPECT_FALSE(w.st.MainListBox.Sorted());
  }
  // With EASYDIR set the scan never asks for a directory.
  EXPECT_EQ(w.directories.calls, 0);
}

// The script takes position 2, then twice the first of what is left, which gives the files 2, 0
// and 1.
TEST_F(EasyTest, RndDrawsUniformPositionsOfTheFileSystemsOrder) {
  w.st.settings.EASYDIR = home.dir();
  w.st.settings.RNDMODE = RND;
  w.random.script = {2, 0, 0};
  ScanEasyDirectory(w.ctx);
  Lines order;
  // The order in which a directory lists its files differs between file systems, so it is read
  // here and not written down.
  for (const auto& name : ListFilesWithExtension(home.dir(), ".MID").names) order.push_back(home.dir() + name);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(w.st.MainListBox.Lines(), (Lines{order[2], order[0], order[1]}));
  EXPECT_EQ(w.view.lines[0], "001 " + order[2]);
  EXPECT_TRUE(w.random.script.empty());
}

// One answer has no separator at its end and the other has one; both must lead to the same paths.
TEST_F(EasyTest, TheChosenDirectoryGetsExactlyOneSeparator) {
  for (std::string choice : {home.path().string(), home.dir()}) {
    w.directories.answer = choice;
    ScanEasyDirectory(w.ctx);
    ASSERT_EQ(w.st.MainListBox.Count(), 3);
    EXPECT_EQ(w.st.MainListBox[0], home.dir() + "A.MID");
  }
  EXPECT_EQ(w.directories.calls, 2);
}

TEST_F(EasyTest, ACancelledChooserStopsWithANotice) {
  // The chooser starts from the last choice: nothing touches it before.
  struct Chooser : DirectoryChooser {
    explicit Chooser(AppState& st) : st(st) {}
    void ChooseDirectory() override {
      seen = st.DirectoryChoice;
      // An empty choice is how a chooser reports that the user cancelled.
      st.DirectoryChoice.clear();
    }
    AppState& st;
    std::string seen;
  } chooser(w.st);
  // The world's own context is tied to its fake chooser, so this one is put together by hand to
  // bring in the recording chooser. The members are given by position, so their order matters.
  PlayerContext ctx{w.st, w.device, w.volume, w.main, w.view, w.messages, w.random, w.clock,
                    chooser, w.artists, w.artistLists, w.openTimer, w.introTimer};
  w.st.DirectoryChoice = "/last/choice/";
  w.view.lines = {"earlier"};
  ScanEasyDirectory(ctx);
  EXPECT_EQ(chooser.seen, "/last/choice/");
  EXPECT_TRUE(w.st.MainListBox.Empty());
  EXPECT_EQ(w.view.lines, Lines{"earlier"});
  ASSERT_EQ(w.main.displays.size(), 1u);
  EXPECT_EQ(w.main.displays[0], std::make_pair(Sjis(".. 再生を中止した"), 1));
}

TEST_F(EasyTest, NoMidFilesShowsANotice) {
  // The first directory exists and is empty, the second does not exist. Both end in the same
  // notice.
  for (std::string dir : {home.dir() + "folder.MID/", home.dir() + "missing/"}) {
    w.main.displays.clear();
    w.st.settings.EASYDIR = dir;
    ScanEasyDirectory(w.ctx);
    EXPECT_TRUE(w.st.MainListBox.Empty());
    ASSERT_EQ(w.main.displays.size(), 1u) << dir;
    EXPECT_EQ(w.main.displays[0], std::make_pair(Sjis(".. MIDIファイルなし"), 1));
  }
}

// A directory that is there but cannot be read holds no file the run can play.
TEST_F(EasyTest, AnUnreadableDirectoryShowsTheNoFilesNotice) {
  const std::filesystem::path locked = home.path() / "locked";
  std::filesystem::create_directories(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  std::string dir;
  // Root reads any directory; the kernel still keeps another process's map_files from it.
  for (const std::string& candidate : {locked.string() + "/", std::string("/proc/1/map_files/")}) {
    std::error_code ec;
    std::filesystem::directory_iterator probe(candidate, ec);
    // The directory has to exist and still refuse to be listed, otherwise this would only repeat
    // the case of a missing one.
    if (ec && DirectoryExists(candidate)) {
      dir = candidate;
      break;
    }
  }
  if (dir.empty()) GTEST_SKIP() << "no unreadable directory here";
  w.st.settings.EASYDIR = dir;
  ScanEasyDirectory(w.ctx);
  EXPECT_TRUE(w.st.MainListBox.Empty());
  ASSERT_EQ(w.main.displays.size(), 1u) << dir;
  EXPECT_EQ(w.main.displays[0], std::make_pair(Sjis(".. MIDIファイルなし"), 1));
  EXPECT_TRUE(w.messages.shown.empty());
}

// A path that does not fit in a queue line would be cut and then missed: it is skipped
// and named, in the one message of the scan.
TEST_F(EasyTest, PathsLongerThan255BytesAreSkippedAndReported) {
  // The directory comes to 201 bytes with its separator. Adding 55 for the long name gives 256,
  // one too many, and adding 54 gives exactly 255, which still fits. The temporary path itself
  // must not exceed 200 bytes, or the unsigned subtraction wraps.
  const std::string deep = home.dir() + std::string(200 - home.dir().size(), 'd') + "/";
  std::filesystem::create_directories(deep);
  const std::string longName = std::string(51, 'n') + ".MID";
  const std::string fits = std::string(50, 'f') + ".mid";
  std::ofstream(deep + longName) << "MThd";
  std::ofstream(deep + fits) << "MThd";
  // A third file is skipped for its name, so that both reasons have to appear in the single
  // message.
  std::ofstream(deep + "\xF0\x9F\x8E\xB5.MID") << "MThd";
  ASSERT_EQ((deep + fits).size(), 255u);
  w.st.settings.EASYDIR = deep;
  ScanEasyDirectory(w.ctx);
  EXPECT_EQ(w.st.MainListBox.Lines(), Lines{deep + fits});
  ASSERT_EQ(w.messages.shown.size(), 1u);
  const std::string& text = w.messages.shown[0];
  EXPECT_NE(text.find(Sjis("名前を Shift-JIS で表せない MIDIファイルを飛ばした（1 件）")), std::string::npos);
  EXPECT_NE(text.find(Sjis("パスが 255 バイトを超える MIDIファイルを飛ばした（1 件）\r\n") + longName), std::string::npos);
}

// The fixture's three files and the one with a kanji name make four. In the message the character
// without a CP932 form is shown as "?".
TEST_F(EasyTest, NamesWithoutCp932FormAreSkippedAndReported) {
  home.write("\xF0\x9F\x8E\xB5 tune.MID", "MThd");   // a note emoji: no CP932 form
  home.write("\xE6\x9B\xB2.mid", "MThd");            // 曲: fine
  w.st.settings.EASYDIR = home.dir();
  ScanEasyDirectory(w.ctx);
  EXPECT_EQ(w.st.MainListBox.Count(), 4);
  EXPECT_EQ(w.st.MainListBox[3], home.dir() + Sjis("曲") + ".mid");
  ASSERT_EQ(w.messages.shown.size(), 1u);
  EXPECT_NE(w.messages.shown[0].find(Sjis("（1 件）")), std::string::npos);
  EXPECT_NE(w.messages.shown[0].find("? tune.MID"), std::string::npos);
}

}  // namespace
}  // namespace lyran
