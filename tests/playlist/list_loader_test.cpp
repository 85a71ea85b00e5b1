/*
 * Runs LoadListForEdit on files in a temporary directory and checks the edit list box, the titles,
 * the file of rejected lines and the messages. Valid lines go to the box and their titles to a
 * vector in the same order. Rejected lines go to LYRAN95.NG plus the list number, and one message
 * covers them all. The fixture is built anew for each test, so no state passes between tests.
 */
#include "playlist/list_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/cp932.h"
#include "playlist/list_entry.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using Lines = std::vector<std::string>;

// Stores texts in the order shown, so tests can check how many messages came as well as their
// wording.
class RecordedMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
  Lines shown;
};

class LoadListForEditTest : public ::testing::Test {
 protected:
  // List 1 gets a directory apart from ProgramDir, where rejected lines are written, so mixing up
  // the two would show. Directory strings end in "/" because file names are appended directly.
  LoadListForEditTest() {
    st.ProgramDir = home.dir();
    st.List0FileDir = home.dir();
    std::filesystem::create_directories(home.path() / "lists1");
    st.List1FileDir = home.dir() + "lists1/";
  }
  std::string Message(int list) {
    return Sjis("異常行を検出した（異常行は読込スキップし LYRAN95.NG") + std::to_string(list) +
           Sjis(" ファイルに記録しました）");
  }
  test::TempDir home;
  AppState st;
  RecordedMessages messages;
  Lines titles;
};

TEST_F(LoadListForEditTest, KeepsValidLinesSortedAndSetsRejectedOnesAside) {
  home.write("LYRAN.DT0",
             "zebra\tz.mid\t+0\t1\r\n"
             "\r\n"                                  // empty: no TAB
             "Beta\tb.mid\t\t\r\n"                   // empty volume, rank "1": accepted
             "four\ttabs\there\t1\tx\r\n"
             "alpha\ta.mid\t-1\t0\r\n"
             "esc\x1b\te.mid\t+0\t1\r\n"
             "\x83\x5c\x83\x74\x83\x67\ts.mid\t+0\t2\r\n");
  // Must be gone after the load: titles are replaced, not appended to.
  titles = {"stale"};
  LoadListForEdit(st, 0, titles, messages);

  // "Beta" between "alpha" and "zebra" shows that sorting ignores ASCII case; by byte value 'B'
  // (0x42) would come before 'a' (0x61).
  EXPECT_EQ(st.EditListBox.Lines(),
            (Lines{"alpha\ta.mid\t-1\t0", "Beta\tb.mid\t\t", "zebra\tz.mid\t+0\t1",
                   "\x83\x5c\x83\x74\x83\x67\ts.mid\t+0\t2"}));
  EXPECT_EQ(titles, (Lines{"alpha", "Beta", "zebra", "\x83\x5c\x83\x74\x83\x67"}));
  EXPECT_TRUE(st.EditListBox.Sorted());
  // In working-list (sorted) order, not file order.
  EXPECT_EQ(home.read("LYRAN95.NG0"), "\r\nesc\x1b\te.mid\t+0\t1\r\nfour\ttabs\there\t1\tx\r\n");
  EXPECT_EQ(messages.shown, Lines{Message(0)});
}

// The list number selects the directory and the last digit of both file names. The input ends its
// lines with a bare LF, yet the rejected line is written with CR LF.
TEST_F(LoadListForEditTest, ListOneUsesItsOwnDirectoryAndRejectedFile) {
  home.write("lists1/LYRAN.DT1", "good\tg.mid\t+0\t1\nbad line\n");
  home.write("LYRAN95.NG1", "old content that is replaced\r\n");
  LoadListForEdit(st, 1, titles, messages);
  EXPECT_EQ(titles, Lines{"good"});
  EXPECT_EQ(home.read("LYRAN95.NG1"), "bad line\r\n");
  EXPECT_FALSE(home.exists("LYRAN95.NG0"));
  EXPECT_EQ(messages.shown, Lines{Message(1)});
}

// The rejected file is neither emptied nor deleted, so its presence doesn't prove that the latest
// load rejected anything.
TEST_F(LoadListForEditTest, NothingRejectedLeavesAnOldFileAlone) {
  home.write("LYRAN.DT0", "a\tp\t+0\t1\r\n");
  home.write("LYRAN95.NG0", "from an earlier load\r\n");
  LoadListForEdit(st, 0, titles, messages);
  EXPECT_EQ(home.read("LYRAN95.NG0"), "from an earlier load\r\n");
  EXPECT_TRUE(messages.shown.empty());
}

// A missing list file is no error, but the previous contents must still go.
TEST_F(LoadListForEditTest, MissingListGivesAnEmptyListWithoutAWord) {
  st.EditListBox.Add("left over");
  titles = {"left over"};
  LoadListForEdit(st, 0, titles, messages);
  EXPECT_TRUE(st.EditListBox.Empty());
  EXPECT_TRUE(titles.empty());
  EXPECT_FALSE(st.EditListBox.Sorted());   // no file was read yet
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LoadListForEditTest, UnreadableListThrowsAfterEmptying) {
  std::filesystem::create_directories(home.path() / "LYRAN.DT0");   // there, but no text to read
  st.EditListBox.Add("left over");
  titles = {"left over"};
  // Box and titles are emptied before the read, so a caller that catches this is left with an
  // empty list, not the old one.
  EXPECT_THROW(LoadListForEdit(st, 0, titles, messages), std::runtime_error);
  EXPECT_TRUE(st.EditListBox.Empty());
  EXPECT_TRUE(titles.empty());
}

TEST_F(LoadListForEditTest, UnwritableRejectedFileStillLeavesLinesOutAndTellsTheUser) {
  home.write("LYRAN.DT0", "a\tp\t+0\t1\r\nbroken\r\n");
  // Only the rejected file depends on ProgramDir; the list itself is still read from List0FileDir.
  st.ProgramDir = home.dir() + "no such directory/";
  LoadListForEdit(st, 0, titles, messages);
  EXPECT_EQ(st.EditListBox.Lines(), Lines{"a\tp\t+0\t1"});
  ASSERT_EQ(messages.shown.size(), 1u);
  // Its own message: the lines were not recorded, and why, in Japanese.
  const std::string head =
      Sjis("異常行を検出した（異常行は読込スキップしたが LYRAN95.NG0 ファイルに記録できなかった）\r\n");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(messages.shown[0].rfind(head, 0), 0u) << Cp932ToUtf8(messages.shown[0]);
  EXPECT_NE(messages.shown[0].find(Sjis("を作成できません: 見つかりません")), std::string::npos)
      << Cp932ToUtf8(messages.shown[0]);
  EXPECT_FALSE(home.exists("no such directory/LYRAN95.NG0"));
}

// CR, LF and CR LF each end a line, a line is cut to 255 bytes, and Ctrl-Z ends the text.
// "long\tp\t+0\t1" is 11 bytes, so 244 of the 'x' remain. The cut line still has three TABs and is
// kept.
TEST_F(LoadListForEditTest, BadBytesAreReadByTheLineRules) {
  std::string longLine = "long\tp\t+0\t1" + std::string(100000, 'x');
  std::string lateTabs = std::string(300, 'y') + "\tp\t+0\t1";
  home.write("LYRAN.DT0", longLine + "\rcr\tp\t+0\t1\rlf\tp\t+0\t1\n" + lateTabs + "\r\n" +
                              "zz\tp\t+0\t1\x1a" + "after\tctrl-z\t+0\t1\r\n");
  LoadListForEdit(st, 0, titles, messages);
  EXPECT_EQ(st.EditListBox.Lines(),
            (Lines{"cr\tp\t+0\t1", "lf\tp\t+0\t1", "long\tp\t+0\t1" + std::string(244, 'x'),
                   "zz\tp\t+0\t1"}));
  EXPECT_EQ(home.read("LYRAN95.NG0"), std::string(255, 'y') + "\r\n");   // its TABs were cut off

  std::string binary;
  // 7919 is odd, so each run of 256 steps produces every byte value once, line ends and Ctrl-Z
  // included.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) % 256);
  home.write("LYRAN.DT0", binary);
  LoadListForEdit(st, 0, titles, messages);
  EXPECT_EQ(titles.size(), st.EditListBox.Lines().size());
  // With such input only the invariants are checked: one title per kept line, and no kept line
  // that breaks the validity rule.
  for (const auto& line : st.EditListBox.Lines()) EXPECT_TRUE(IsListLineValid(line));
}

}  // namespace
}  // namespace lyran
