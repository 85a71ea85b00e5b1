/*
 * Drives two ListEditor objects through fake pages and checks the list files they leave on disk. A
 * test writes a list file, calls PageChosen to load it, sets the selection or the fields as a user
 * would, and calls a button's handler; the result is then read from the page, the messages and the
 * file itself. Both editors share one AppState, with its working list and directory choice, so
 * PageChosen has to come before work on a page. Several tests make reading or writing fail and
 * check that the old files survive whole.
 */
#include "playlist/list_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "core/cp932.h"
#include "support/midi_file.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using Lines = std::vector<std::string>;

// The list page as a user sees it: the title list with its selection, the fields, the
// buttons, and the answers its dialogs will give.
class FakeListPage : public ListPageView {
 public:
  // A new set of titles drops the selection and the current row, so a handler that needs them must
  // read them before it refreshes the list.
  void ShowTitles(const Lines& t) override {
    titles = t;
    selected.clear();
    current = -1;
  }
  void ReplaceTitle(int row, const std::string& t) override { titles.at(row) = t; }
  // The hook runs before the title goes, so a test can look at the file between deletions.
  // Selected rows below the removed one move up: with rows 0, 2 and 4 selected, removing row 0
  // leaves 1 and 3.
  void RemoveTitle(int row) override {
    if (onRemove) onRemove();
    titles.erase(titles.begin() + row);
    std::erase(selected, row);
    for (int& s : selected)
      if (s > row) --s;
  }
  int CurrentRow() const override { return current; }
  std::vector<int> SelectedRows() const override { return selected; }
  std::string NameText() const override { return name; }
  void SetNameText(const std::string& t) override { name = t; }
  std::string PathText() const override { return path; }
  void SetPathText(const std::string& t) override { path = t; }
  int PreferenceIndex() const override { return rank; }
  void SetPreferenceIndex(int i) override { rank = i; }
  int VolumeBarPosition() const override { return bar; }
  // Reports a change to the editor just as a drag of the bar would, but not when the position
  // stays the same. The new position is stored first, so the editor reads the current value if it
  // asks for it during the call.
  void SetVolumeBarPosition(int p) override {
    if (p == bar) return;
    bar = p;
    editor->VolScrollBarChange(p);
  }
  void SetVolumeText(const std::string& t) override { volume = t; }
  void SetDocumentButtons(bool t, bool d) override {
    txt = t;
    doc = d;
  }
  std::optional<std::string> ChooseMidiFile(const std::string& title, const std::string& start) override {
    dialogTitle = title;
    dialogStart = start;
    return chosenFile;
  }
  // The choice travels through the shared string: it holds the start directory on entry and the
  // chosen one on return. An empty string on return stands for a cancelled dialog.
  void ChooseDirectory() override {
    directoryStart = *choice;
    *choice = chosenDirectory;
  }

  // The user clicks a title (it becomes current and the only selected one).
  void Click(int row) {
    // The selection is set before the handler runs, because ListBoxClick takes the row from the
    // page.
    current = row;
    selected = {row};
    editor->ListBoxClick();
  }

  std::function<void()> onRemove;
  ListEditor* editor = nullptr;
  std::string* choice = nullptr;
  Lines titles;
  std::vector<int> selected;
  int current = -1;
  std::string name, path, volume;
  int rank = -1, bar = 0;
  bool txt = true, doc = true;
  std::optional<std::string> chosenFile;
  std::string chosenDirectory;
  std::string dialogTitle, dialogStart, directoryStart;
};

class FakeProgress : public ProgressPort {
 public:
  void Begin() override { ++begun; }
  void Show(int done, int total) override { shown.emplace_back(done, total); }
  void End() override { ++ended; }
  int begun = 0, ended = 0;
  std::vector<std::pair<int, int>> shown;
};

class FakeMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text) override {
    shown.push_back(text);
    if (onShow) onShow();
  }
  Lines shown;
  std::function<void()> onShow;   // runs while the box is up
};

// Two list pages over a temporary program directory; list 1 lives in a directory of its
// own, as a command-line argument puts it.
class ListEditorTest : public ::testing::Test {
 protected:
  ListEditorTest() {
    st.ProgramDir = st.List0FileDir = home.dir();
    std::filesystem::create_directories(home.path() / "list1");
    st.List1FileDir = home.dir() + "list1/";
    // The pages are linked here and not in their initialisers, because the editors are declared
    // after them and refer to them in turn.
    for (int i : {0, 1}) {
      page[i].editor = &editor[i];
      page[i].choice = &st.DirectoryChoice;
    }
  }
  void WriteList(int list, const std::string& text) { home.write(list == 0 ? "LYRAN.DT0" : "list1/LYRAN.DT1", text); }
  std::string ReadList(int list) { return home.read(list == 0 ? "LYRAN.DT0" : "list1/LYRAN.DT1"); }
  // A small song file whose title is its sequence name; `name` is CP932, as the program
  // names files, and returns the program's (CP932) path of it.
  std::string Song(const std::string& name, const std::string& title) {
    // FF 03 is the MIDI meta event that names a sequence or track, from which the editor takes the
    // song's title.
    std::string events = test::Ev(0, {0xFF, 0x03, static_cast<int>(title.size())}) + title + test::EndOfTrack();
    home.write(Cp932ToUtf8(name), test::OneTrackSong(events));
    return home.file(name);
  }
  std::string AddedMessage(int n) {
    return Sjis("ＭＩＤＩデータの自動追加を完了し ") + std::to_string(n) + Sjis(" 曲を追加しました");
  }
  // Builds the whole text of the notice: a heading with the number of files, then one line for
  // each, in the order given.
  std::string SkippedMessage(const Lines& lines) {
    std::string text = Sjis("次のファイルは追加できませんでした（") + std::to_string(lines.size()) + Sjis(" 件）");
    for (const std::string& line : lines) text += "\r\n" + line;
    return text;
  }
  // Paths are ASCII here, the same in CP932 and UTF-8.
  std::string CaseTwinMessage(const std::string& listed, const std::string& path) {
    return Sjis("大文字と小文字の違いを除いて「" + listed + "」と同じ名前のため、リストに登録できません: " + path);
  }

  test::TempDir home;
  AppState st;
  FakeListPage page[2];
  FakeMessages messages;
  FakeProgress progress;
  // Declared last because each editor is handed the state, its page and both ports, which must be
  // built by then.
  ListEditor editor[2] = {{st, 0, page[0], messages, progress}, {st, 1, page[1], messages, progress}};
};

TEST_F(ListEditorTest, PageChosenEmptiesTheFieldsAndShowsTheSortedTitles) {
  WriteList(0, "b\tb.mid\t+0\t1\r\nA\ta.mid\t-2\t0\r\nbroken\r\n");
  // Left-over field contents, so that the checks below prove they were cleared and had not merely
  // been empty from the start.
  page[0].name = "old";
  page[0].bar = 3;
  Lines titlesDuringNotice;
  messages.onShow = [&] { titlesDuringNotice = page[0].titles; };
  editor[0].PageChosen();
  EXPECT_EQ(page[0].titles, (Lines{"A", "b"}));
  EXPECT_EQ(titlesDuringNotice, (Lines{"A", "b"}));   // the rejected line's notice comes after them
  EXPECT_EQ(page[0].name, "");
  EXPECT_EQ(page[0].rank, -1);
  EXPECT_EQ(page[0].bar, 0);
  EXPECT_EQ(page[0].volume, "+0");
  EXPECT_FALSE(page[0].txt || page[0].doc);
}

TEST_F(ListEditorTest, TitleClickShowsTheStoredFieldsAndEditWritesThemBack) {
  struct Case {
    const char* what;
    std::string stored;      // AutoVolume, PreferenceRank as stored
    int bar, rank;           // what the click shows
    std::string panel;
    std::string written;     // the line 修正 writes back unchanged
  } cases[] = {
      {"ordinary", "-3\t2", -3, 2, "-3", "song\t/m/s.mid\t-3\t2"},
      {"offset 7 shown as stored, bar at 5", "+7\t1", 5, 1, "+7", "song\t/m/s.mid\t+5\t1"},
      {"rank 5 selects R", "+0\t5", 0, 3, "+0", "song\t/m/s.mid\t+0\t3"},
      {"negative rank selects nothing", "+0\t-2", 0, -1, "+0", "song\t/m/s.mid\t+0\t-1"},
  };
  // The line written back comes from the controls and not from the stored text. An offset of +7
  // shows as stored but is saved as +5, where the bar stopped, and rank 5 is saved as 3, the last
  // choice.
  for (const auto& c : cases) {
    WriteList(0, "song\t/m/s.mid\t" + c.stored + "\r\n");
    editor[0].PageChosen();
    page[0].Click(0);
    EXPECT_EQ(page[0].name, "song") << c.what;
    EXPECT_EQ(page[0].path, "/m/s.mid") << c.what;
    EXPECT_EQ(page[0].bar, c.bar) << c.what;
    EXPECT_EQ(page[0].rank, c.rank) << c.what;
    EXPECT_EQ(page[0].volume, c.panel) << c.what;
    editor[0].EditButtonClick();
    EXPECT_EQ(ReadList(0), c.written + "\r\n") << c.what;
    EXPECT_EQ(page[0].name, "") << c.what;
    EXPECT_EQ(page[0].rank, -1) << c.what;
    EXPECT_EQ(page[0].bar, 0) << c.what;
  }
}

TEST_F(ListEditorTest, TitleClickOnANonNumberThrowsAfterTheFieldsBeforeIt) {
  WriteList(0, "song\t/m/s.mid\t+1\tx\r\n");
  editor[0].PageChosen();
  // The rank "x" stops the click with an error, but name and path are filled in before the rank is
  // read and stay on the page.
  EXPECT_THROW(page[0].Click(0), std::runtime_error);
  EXPECT_EQ(page[0].name, "song");
  EXPECT_EQ(page[0].path, "/m/s.mid");
}

TEST_F(ListEditorTest, EditWithEmptiedFields) {
  WriteList(0, "song\t/m/s.mid\t+2\t0\r\n");
  editor[0].PageChosen();
  page[0].Click(0);
  editor[0].EditButtonClick();   // writes and empties the fields
  const std::string once = ReadList(0);
  // The file is removed so that any write by the second click would show up as a new one.
  std::filesystem::remove(home.path() / "LYRAN.DT0");
  editor[0].EditButtonClick();   // the name field is empty: nothing happens
  EXPECT_FALSE(home.exists("LYRAN.DT0"));
  // The row is still current, so a typed name is enough for an edit. The other fields are saved as
  // they stand, which gives an empty path, offset +0 and rank -1.
  page[0].name = "typed";
  editor[0].EditButtonClick();
  EXPECT_EQ(once, "song\t/m/s.mid\t+2\t0\r\n");
  EXPECT_EQ(ReadList(0), "typed\t\t+0\t-1\r\n");
  EXPECT_EQ(page[0].titles, Lines{"typed"});
}

TEST_F(ListEditorTest, EditKeepsTheLineWholeWhateverIsTyped) {
  WriteList(0, "song\t/m/s.mid\t+0\t1\r\n");
  editor[0].PageChosen();
  page[0].Click(0);
  // A TAB or line break in the name would split the entry, so they are dropped. The rest of the
  // line, "\t/m/s.mid\t+0\t1", takes 14 bytes, which leaves 241 of the 255 for the title.
  page[0].name = "a\tpasted\r\nname" + std::string(300, 'x');
  editor[0].EditButtonClick();
  editor[0].PageChosen();   // read back: the entry is still there, its title cut to fit
  ASSERT_EQ(st.EditListBox.Count(), 1);
  EXPECT_EQ(st.EditListBox[0].size(), 255u);
  EXPECT_EQ(page[0].titles[0].rfind("apastedname", 0), 0u);
  EXPECT_FALSE(home.exists("LYRAN95.NG0"));
}

TEST_F(ListEditorTest, DeleteOfThreeSelectedSavesOnce) {
  WriteList(0, "a\tpa\t+0\t1\r\nb\tpb\t+0\t1\r\nc\tpc\t+0\t1\r\nd\tpd\t+0\t1\r\ne\tpe\t+0\t1\r\n");
  editor[0].PageChosen();
  page[0].Click(1);
  // Three separate rows, so a deletion that ignored the shift of the rows after each removal would
  // take the wrong songs.
  page[0].selected = {0, 2, 4};
  page[0].current = 4;
  const std::string before = ReadList(0);
  Lines seen;   // the file as each deletion finds it: no save comes between them
  page[0].onRemove = [&] { seen.push_back(ReadList(0)); };
  editor[0].DelButtonClick();
  // Each of the three deletions still finds the complete old file, so the save comes once, after
  // the last of them.
  EXPECT_EQ(seen, (Lines{before, before, before}));
  EXPECT_EQ(ReadList(0), "b\tpb\t+0\t1\r\nd\tpd\t+0\t1\r\n");
  EXPECT_EQ(page[0].titles, (Lines{"b", "d"}));
  EXPECT_EQ(page[0].name, "");
}

TEST_F(ListEditorTest, CtrlAgesEveryMark) {
  WriteList(0, "!1 a\tpa\t+0\t1\r\n!2 b\tpb\t+0\t1\r\n!3 c\tpc\t+0\t1\r\nd\tpd\t+0\t1\r\n!3 !1 e\tpe\t+0\t1\r\n");
  editor[0].PageChosen();
  // Marks age from !1 to !2 to !3 and then disappear. In "!3 !1 e" the !3 goes and the !1 behind
  // it becomes !2, so the title ends as "!2 e".
  editor[0].CtrlButtonClick();
  // Saved in the working list's sorted order, the order before the ageing.
  EXPECT_EQ(ReadList(0), "!2 a\tpa\t+0\t1\r\n!3 b\tpb\t+0\t1\r\n!2 e\tpe\t+0\t1\r\nc\tpc\t+0\t1\r\nd\tpd\t+0\t1\r\n");
  EXPECT_EQ(page[0].titles, (Lines{"!2 a", "!2 e", "!3 b", "c", "d"}));   // read again, sorted
}

TEST_F(ListEditorTest, CopyIntoAMissingOtherListCreatesIt) {
  WriteList(0, "a\tpa\t+1\t0\r\nb\tpb\t-1\t2\r\n");
  editor[0].PageChosen();
  page[0].selected = {1};
  editor[0].CopyBitBtnClick();
  // The fixture creates the directory of list 1 but not its file, so the copy has to create the
  // file itself.
  EXPECT_EQ(ReadList(1), "b\tpb\t-1\t2\r\n");
  editor[0].CopyBitBtnClick();   // appended, with no test for the song being there
  EXPECT_EQ(ReadList(1), "b\tpb\t-1\t2\r\nb\tpb\t-1\t2\r\n");
  EXPECT_EQ(ReadList(0), "a\tpa\t+1\t0\r\nb\tpb\t-1\t2\r\n");
}

TEST_F(ListEditorTest, MoveOfTheOnlyEntryLeavesAnEmptyFile) {
  WriteList(0, "only\tp\t+0\t1\r\n");
  WriteList(1, "x\tpx\t+0\t1\r\n");
  editor[0].PageChosen();
  page[0].Click(0);
  // A move is a copy followed by a delete. The song goes to the end of the other file, unsorted,
  // and the emptied list remains as a file of no bytes; sorting happens when list 1 is loaded.
  editor[0].MoveBitBtnClick();
  EXPECT_EQ(ReadList(0), "");
  EXPECT_EQ(ReadList(1), "x\tpx\t+0\t1\r\nonly\tp\t+0\t1\r\n");
  EXPECT_TRUE(page[0].titles.empty());
  editor[1].PageChosen();
  EXPECT_EQ(page[1].titles, (Lines{"only", "x"}));
}

TEST_F(ListEditorTest, AFailedCopyOrSaveEndsTheClickWithTheOldFilesWhole) {
  WriteList(0, "a\tpa\t+0\t1\r\nb\tpb\t+0\t1\r\n");
  editor[0].PageChosen();
  page[0].selected = {0};
  std::filesystem::remove_all(home.path() / "list1");   // the other list's directory is gone
  // The copy has to come first: if the delete ran before it, this failure would lose the song from
  // both lists.
  EXPECT_THROW(editor[0].MoveBitBtnClick(), std::runtime_error);
  EXPECT_EQ(page[0].titles, (Lines{"a", "b"}));          // no delete after the failed copy
  EXPECT_EQ(ReadList(0), "a\tpa\t+0\t1\r\nb\tpb\t+0\t1\r\n");

  // Now the list's own directory is missing, so the save after a delete fails. ReadList looks in
  // the first directory, where the old file must be unchanged.
  st.List0FileDir = home.dir() + "gone/";
  EXPECT_THROW(editor[0].DelButtonClick(), std::runtime_error);
  EXPECT_EQ(ReadList(0), "a\tpa\t+0\t1\r\nb\tpb\t+0\t1\r\n");
}

// Files may grow only to a set size while it lives, as on a disk that fills up.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error, which is what the editor should meet.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // The soft limit alone is lowered. An unprivileged process may raise it again up to the hard
    // limit, but could not undo a lowered hard limit.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    // Put back after the limit, so the signal stays ignored for as long as the small limit holds.
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_;
  void (*oldHandler_)(int);
};

TEST_F(ListEditorTest, AFullDiskLeavesBothListsWhole) {
  const std::string other = "x\tpx\t+0\t1\r\n";
  const std::string mine = "a " + std::string(60, 'a') + "\tpa\t+0\t1\r\nb " + std::string(60, 'b') + "\tpb\t+0\t1\r\n";
  WriteList(0, mine);
  WriteList(1, other);
  editor[0].PageChosen();
  page[0].selected = {0, 1};
  {
    // The other list has 11 bytes, so the limit is 51, while each line to be copied has 72.
    // Appending in place would leave a torn line behind; here list 1 must keep exactly its old 11
    // bytes.
    FileSizeLimit limit(other.size() + 40);   // room for part of one more line only
    EXPECT_THROW(editor[0].CopyBitBtnClick(), std::runtime_error);
    EXPECT_THROW(editor[0].MoveBitBtnClick(), std::runtime_error);
    page[0].Click(0);
    page[0].name = std::string(200, 'n');
    // The same limit hits the editor's own list, which would grow well past 51 bytes. The check
    // for "LYRAN.DT0.new~" below makes sure that no partly written file stays behind.
    EXPECT_THROW(editor[0].EditButtonClick(), std::runtime_error);
  }
  EXPECT_EQ(ReadList(1), other);
  EXPECT_EQ(ReadList(0), mine);
  EXPECT_FALSE(home.exists("LYRAN.DT0.new~"));
}

TEST_F(ListEditorTest, AListThatCouldNotBeReadIsNeverWritten) {
  WriteList(0, "a\tpa\t+0\t1\r\n");
  std::filesystem::remove(home.path() / "LYRAN.DT0");
  std::filesystem::create_directory(home.path() / "LYRAN.DT0");   // there, but unreadable
  EXPECT_THROW(editor[0].PageChosen(), std::runtime_error);
  // The working list does not hold this file's entries, so saving it would replace a list nobody
  // has seen. The handlers therefore have to fail too, not just the loading.
  EXPECT_THROW(editor[0].CtrlButtonClick(), std::runtime_error);
  page[0].chosenFile = Song("s.mid", "S");
  EXPECT_THROW(editor[0].ManButtonClick(), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "LYRAN.DT0"));
}

TEST_F(ListEditorTest, DocumentButtonsFollowThePathUpToItsFirstDot) {
  std::filesystem::create_directories(home.path() / "my.music");
  home.write("my.TXT", "beside the directory");
  home.write("my.music/song.DOC", "never looked at");
  // The first dot of this path is in the directory name, so the documents are looked for as
  // "my.TXT" and "my.DOC" beside that directory. This holds as long as the temporary directory's
  // own path has no dot.
  const std::string path = home.dir() + "my.music/song.mid";
  WriteList(0, "song\t" + path + "\t+0\t1\r\nplain\t" + home.dir() + "plain.mid\t+0\t1\r\n");
  home.write("plain.doc", "lower case is found too");
  editor[0].PageChosen();
  // Titles are sorted, so "plain" is row 0 and "song" is row 1, the reverse of the file.
  page[0].Click(1);
  EXPECT_TRUE(page[0].txt);
  EXPECT_FALSE(page[0].doc);
  EXPECT_EQ(st.ListTxtPath, home.dir() + "my.TXT");
  page[0].Click(0);
  EXPECT_FALSE(page[0].txt);
  EXPECT_TRUE(page[0].doc);
  EXPECT_EQ(st.ListDocPath, home.dir() + "plain.doc");
  EXPECT_EQ(st.ListTxtPath, home.dir() + "my.TXT");   // kept while its button is off
}

TEST_F(ListEditorTest, ManualAddTakesTheTitleFromTheFileAndAddsTwiceWhenChosenTwice) {
  WriteList(0, "zz\tpz\t+0\t1\r\n");
  st.settings.LST0DIR = home.dir();
  editor[0].PageChosen();
  const std::string path = Song("Song.mid", "Blue Sky");
  page[0].chosenFile = path;
  editor[0].ManButtonClick();
  // Choosing the same file again is no error: manual adding does not test for a listed path,
  // unlike the automatic kind.
  editor[0].ManButtonClick();
  EXPECT_EQ(page[0].dialogTitle, Sjis("ＭＩＤＩファイルを選択してください"));
  EXPECT_EQ(page[0].dialogStart, home.dir());
  // An added song gets the new mark !1, offset +0 and rank 1. The mark sorts ahead of the letters,
  // which puts both lines before "zz".
  const std::string line = "!1 Blue Sky\t" + path + "\t+0\t1\r\n";
  EXPECT_EQ(ReadList(0), line + line + "zz\tpz\t+0\t1\r\n");
  EXPECT_EQ(page[0].titles, (Lines{"!1 Blue Sky", "!1 Blue Sky", "zz"}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ListEditorTest, ManualAddRefusesWhatNoListLineCanHold) {
  WriteList(0, "a\tpa\t+0\t1\r\n");
  editor[0].PageChosen();
  const std::string before = ReadList(0);
  const std::filesystem::path deep = home.path() / std::string(200, 'd');
  std::filesystem::create_directories(deep);
  // The directory name of 200 characters and the file name of 64 are each valid, but together they
  // exceed the 255 bytes that a list line may have, even with no title at all.
  const std::string longPath = (deep / (std::string(60, 'f') + ".mid")).string();
  std::filesystem::copy_file(Song("s.mid", "S"), longPath);
  const std::string emoji = home.file("\xF0\x9F\x8E\xB5.mid");   // UTF-8, no CP932 form
  std::filesystem::copy_file(home.file("s.mid"), emoji);
  struct Case {
    std::string chosen;
    std::string shownName;
  } cases[] = {{longPath, std::string(60, 'f') + ".mid"}, {emoji, "/?.mid"}};
  // Neither file can be listed, and each brings one message that names it, with "?" in place of a
  // character CP932 lacks. The list on disk stays as it was.
  for (const auto& c : cases) {
    messages.shown.clear();
    page[0].chosenFile = c.chosen;
    editor[0].ManButtonClick();
    ASSERT_EQ(messages.shown.size(), 1u) << c.chosen;
    EXPECT_NE(messages.shown[0].find(c.shownName), std::string::npos) << c.chosen;
    EXPECT_EQ(ReadList(0), before);
  }
  page[0].chosenFile = home.file("missing.mid");
  // A file that cannot be opened is reported by an exception, in contrast to the message for a
  // path that does not fit.
  EXPECT_THROW(editor[0].ManButtonClick(), std::runtime_error);
  EXPECT_EQ(ReadList(0), before);
  page[0].chosenFile.reset();   // cancelled
  editor[0].ManButtonClick();
  EXPECT_EQ(ReadList(0), before);
}

TEST_F(ListEditorTest, ALongTitleIsCutSoTheAddedSongStaysInTheList) {
  // No list file has been written here; a missing file loads as an empty list and is no error.
  editor[0].PageChosen();
  std::string dbcs;
  for (int i = 0; i < 125; ++i) dbcs += "\x82\xa0";    // 250 bytes of double-byte characters
  page[0].chosenFile = Song("long.mid", dbcs);
  editor[0].ManButtonClick();
  ASSERT_EQ(page[0].titles.size(), 1u);
  const std::string& line = st.EditListBox[0];
  EXPECT_LE(line.size(), 255u);
  const std::string shown = page[0].titles[0];
  EXPECT_EQ(shown.substr(0, 3), "!1 ");
  // After the three bytes of "!1 " an even number must remain, because half of a double-byte
  // character would garble the title. That is also why the line may end at 254 bytes and need not
  // reach 255.
  EXPECT_EQ((shown.size() - 3) % 2, 0u);                 // whole characters only
  EXPECT_GT(line.size(), 253u);                          // as much of the title as fits
  EXPECT_FALSE(home.exists("LYRAN95.NG0"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ListEditorTest, AutoAddAddsNewFilesSortedWithOffsetZero) {
  std::filesystem::create_directories(home.path() / "songs");
  Song("songs/b.MID", "Beta");
  Song("songs/a.mid", "Alpha");
  home.write("songs/notes.txt", "not a song");
  WriteList(0, "Gamma\tg.mid\t+0\t1\r\n");
  st.settings.LST0DIR = home.dir();
  editor[0].PageChosen();
  page[0].chosenDirectory = home.dir() + "songs";
  editor[0].AutoButtonClick();
  EXPECT_EQ(page[0].directoryStart, home.dir());
  const std::string dir = home.dir() + "songs/";
  // The files are found with either case of the extension, and notes.txt is left out. Automatic
  // adding writes the offset as "0", where manual adding writes "+0".
  EXPECT_EQ(ReadList(0), "!1 Alpha\t" + dir + "a.mid\t0\t1\r\n!1 Beta\t" + dir + "b.MID\t0\t1\r\nGamma\tg.mid\t+0\t1\r\n");
  EXPECT_EQ(page[0].titles, (Lines{"!1 Alpha", "!1 Beta", "Gamma"}));
  EXPECT_EQ(messages.shown, Lines{AddedMessage(2)});
  EXPECT_EQ(progress.shown.back(), std::make_pair(2, 2));
  // Begin and End have to pair up, or the progress display would stay open after the run.
  EXPECT_EQ(progress.begun, progress.ended);
}

TEST_F(ListEditorTest, AutoAddKeepsListedPathsOutFoldingOnlyAsciiLetters) {
  std::filesystem::create_directories(home.path() / "m");
  const std::string dir = home.dir() + "m/";
  Song("m/song.mid", "S");
  Song("m/\x82\x93\x82\x8f.mid", "Full-width");   // ｓｏ.mid
  std::string upperDir = dir;
  for (char& c : upperDir) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The first entry matches song.mid once ASCII letters are folded. The second differs from the
  // file by full-width capitals, which are not folded, so that file counts as new and is added.
  const std::string listed = "old\t" + upperDir + "SONG.MID\t+0\t1\nwide\t" + dir + "\x82\x72\x82\x6e.mid\t+0\t1\n";  // ＳＯ.mid
  WriteList(0, listed);
  editor[0].PageChosen();
  page[0].chosenDirectory = home.dir() + "m";
  editor[0].AutoButtonClick();
  // The listed path but for letter case is left out, and the user is told so.
  const std::string caseTwin = CaseTwinMessage(upperDir + "SONG.MID", dir + "song.mid");
  EXPECT_EQ(messages.shown, (Lines{AddedMessage(1), SkippedMessage({caseTwin})}));
  EXPECT_EQ(page[0].titles, (Lines{"!1 Full-width", "old", "wide"}));

  // Everything listed: nothing added, the file rewritten all the same (CR LF now).
  const std::string full = "!1 Full-width\t" + dir + "\x82\x93\x82\x8f.mid\t0\t1\n" + listed;
  WriteList(0, full);
  editor[0].PageChosen();
  messages.shown.clear();
  editor[0].AutoButtonClick();
  EXPECT_EQ(messages.shown, (Lines{AddedMessage(0), SkippedMessage({caseTwin})}));
  std::string crlf;
  // The list was written with bare LF, so the CR LF expected here proves that the file was saved
  // again although no song was added.
  for (char c : full) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadList(0), crlf);
}

// Linux keeps Dup.mid and DUP.mid apart; the list takes the first the folder gives and
// names the second, with the reason, among the files it could not add.
TEST_F(ListEditorTest, AutoAddNamesAFileThatDiffersFromAnotherOnlyInLetterCase) {
  std::filesystem::create_directories(home.path() / "m");
  const std::string dir = home.dir() + "m/";
  Song("m/Dup.mid", "Dup");
  Song("m/DUP.mid", "DUP");
  Song("m/dup.mid.mid", "Other");   // a name that only looks alike
  WriteList(0, "");
  editor[0].PageChosen();
  page[0].chosenDirectory = home.dir() + "m";
  editor[0].AutoButtonClick();

  // The order in which a directory lists its files is not fixed, so the test first finds out which
  // of the two was taken and derives the expected texts from that.
  const bool mixedFirst = ReadList(0).find("m/Dup.mid") != std::string::npos;
  const std::string added = mixedFirst ? "Dup" : "DUP", left = mixedFirst ? "DUP" : "Dup";
  EXPECT_EQ(ReadList(0), "!1 " + added + "\t" + dir + added + ".mid\t0\t1\r\n!1 Other\t" + dir + "dup.mid.mid\t0\t1\r\n");
  EXPECT_EQ(messages.shown, (Lines{AddedMessage(2), SkippedMessage({CaseTwinMessage(dir + added + ".mid", dir + left + ".mid")})}));

  // Again: the listed one is simply there, the other is named once more.
  messages.shown.clear();
  // An exact match is passed over in silence; a match that differs in letter case is reported on
  // each run.
  editor[0].AutoButtonClick();
  EXPECT_EQ(messages.shown, (Lines{AddedMessage(0), SkippedMessage({CaseTwinMessage(dir + added + ".mid", dir + left + ".mid")})}));

  // A list that holds both names as they are (written by hand) has nothing to say.
  WriteList(0, "a\t" + dir + "DUP.mid\t+0\t1\r\nb\t" + dir + "Dup.mid\t+0\t1\r\nc\t" + dir + "dup.mid.mid\t+0\t1\r\n");
  editor[0].PageChosen();
  messages.shown.clear();
  // Both spellings are listed here, so each file has its exact match. That must count before the
  // comparison without case, or both would be reported as twins of each other.
  editor[0].AutoButtonClick();
  EXPECT_EQ(messages.shown, Lines{AddedMessage(0)});
}

TEST_F(ListEditorTest, AutoAddSkipsWhatItCannotReadAndListsItAfterwards) {
  // A directory whose name ends like a song's, and below it a link to nothing: both turn up in the
  // listing but cannot be read as songs.
  std::filesystem::create_directories(home.path() / "m/folder.MID");
  const std::string dir = home.dir() + "m/";
  Song("m/good.mid", "Good");
  home.write("m/\xF0\x9F\x8E\xB5.mid", "");   // a UTF-8 name without a CP932 form
  std::filesystem::create_symlink(home.path() / "vanished", home.path() / "m/gone.mid");
  Lines expectedNames = {"folder.MID", "gone.mid", "m/?.mid"};
  // Root ignores file permissions, so the locked file is left out of the test there; four names
  // are expected otherwise and three for root.
  if (::geteuid() != 0) {   // root reads every file
    Song("m/locked.mid", "Locked");
    std::filesystem::permissions(home.path() / "m/locked.mid", std::filesystem::perms::none);
    expectedNames.push_back("locked.mid");
  }
  WriteList(0, "a\tpa\t+0\t1\r\n");
  editor[0].PageChosen();
  page[0].chosenDirectory = home.dir() + "m";
  editor[0].AutoButtonClick();

  EXPECT_EQ(ReadList(0), "!1 Good\t" + dir + "good.mid\t0\t1\r\na\tpa\t+0\t1\r\n");
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0], AddedMessage(1));
  const std::string& skipped = messages.shown[1];
  // The heading with its count is compared exactly, but the names are just searched for, since the
  // order of the directory listing can vary.
  EXPECT_EQ(skipped.rfind(Sjis("次のファイルは追加できませんでした（") + std::to_string(expectedNames.size()), 0), 0u)
      << skipped;
  for (const auto& name : expectedNames) EXPECT_NE(skipped.find(name), std::string::npos) << name;
  EXPECT_EQ(progress.begun, progress.ended);
}

TEST_F(ListEditorTest, AutoAddWithNothingToAddSaysNothing) {
  // Ends in a bare LF on purpose: any save would turn it into CR LF, so the last check shows that
  // the file was not touched.
  WriteList(0, "a\tpa\t+0\t1\n");
  editor[0].PageChosen();
  std::filesystem::create_directories(home.path() / "empty");
  home.write("empty/readme.txt", "");
  page[0].chosenDirectory = home.dir() + "empty";
  editor[0].AutoButtonClick();
  page[0].chosenDirectory = "";   // cancelled
  editor[0].AutoButtonClick();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(ReadList(0), "a\tpa\t+0\t1\n");   // never rewritten
}

TEST_F(ListEditorTest, ListOneAddsIntoItsOwnFileFromItsOwnStartDirectory) {
  st.settings.LST1DIR = home.dir() + "list1/";
  std::filesystem::create_directories(home.path() / "m");
  Song("m/x.mid", "X");
  // List 1 has no file yet, so this starts empty. The song must go to list1/LYRAN.DT1, and the
  // missing LYRAN.DT0 shows that the other list was not written.
  editor[1].PageChosen();
  page[1].chosenDirectory = home.dir() + "m";
  editor[1].AutoButtonClick();
  EXPECT_EQ(page[1].directoryStart, home.dir() + "list1/");
  EXPECT_EQ(ReadList(1), "!1 X\t" + home.dir() + "m/x.mid\t0\t1\r\n");
  EXPECT_FALSE(home.exists("LYRAN.DT0"));
}

}  // namespace
}  // namespace lyran
