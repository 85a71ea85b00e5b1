// The list tools offscreen: the customise page's " Play List Check " group with the path
// check and its result window TBadDlg, the intro monitor over the real transport on fake
// devices, audition from a list page while a song plays, and the document buttons
// reaching the document tool with the path as one word.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "convert/transport_single_play.h"
#include "core/cp932.h"
#include "player/doc_tool.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/qt_helpers.h"
#include "support/temp_dir.h"
#include "ui/bad_dlg.h"
#include "ui/open_dialog.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_customise_page.h"
#include "ui/setup_list_page.h"
#include "ui/setup_mode_panel.h"
#include "ui/setup_play_list_check.h"
#include "ui/wait_progress.h"

using namespace lyran;
using test::Find;

namespace {

struct NoVolume : SongVolume {
  void ApplySongVolume(const std::string&) override {}
  void RestoreReferenceVolume() override {}
};

struct RecordingLauncher : Launcher {
  bool StartDetached(const std::vector<std::string>& w) override {
    words.push_back(w);
    return true;
  }
  std::vector<std::vector<std::string>> words;
};

// The setup dialog and the result window over a program directory of their own, wired to
// the real transport on fake devices as the program wires them.
struct Tools {
  Tools() {
    w.st.ProgramDir = w.st.List0FileDir = w.st.List1FileDir = home.dir();
    w.st.settings.SENDRST = 0;
    w.device.SetNoticeHandler([this] { transport.MediaPlayer1Notify(); });
    dlg = std::make_unique<TSetUpDlg>(w.st, w.volume, w.main, w.directories, open);
    dlg->FormCreate();
    QObject::connect(dlg.get(), &TSetUpDlg::badLinesChecked, &bad, &TBadDlg::ShowCheckResult);
    QObject::connect(dlg.get(), &TSetUpDlg::stopRequested, [this] { transport.StopBitBtnClick(); });
    QObject::connect(dlg.get(), &TSetUpDlg::introPlayRequested, [this] {
      transport.StopBitBtnClick();
      transport.PlayBitBtnClick();
      w.introTimer.SetEnabled(true);
    });
    QObject::connect(dlg.get(), &TSetUpDlg::auditionRequested,
                     [this](const std::string& path) { single.PlayAlone(path); });
    QObject::connect(dlg.get(), &TSetUpDlg::documentRequested,
                     [this](const std::string& path) { RunDocTool(w.st.settings, launcher, path); });
    dlg->SetUpBitBtnClick();
  }
  template <typename T = QWidget>
  T* Get(const char* name) const {
    return Find<T>(dlg.get(), name);
  }
  // Songs of their own files, listed under their titles in list 0 or 1.
  std::string Song(const std::string& name) {
    home.write(name, test::SimpleSong(60, 2));
    return home.file(name);
  }
  void WriteList(int list, const std::string& text) { home.write(list == 0 ? "LYRAN.DT0" : "LYRAN.DT1", text); }
  QStringList BadLines() const {
    QStringList lines;
    for (int i = 0; i < bad.BadListBox->count(); ++i) lines << bad.BadListBox->item(i)->text();
    return lines;
  }
  // Chooses a list in the group and presses Path; the message boxes' texts.
  QStringList Check(int list) {
    if (list >= 0) (list == 0 ? dlg->PlayListCheck->Play0RadioButton : dlg->PlayListCheck->Play1RadioButton)->click();
    test::MessageBoxAnswerer answers;
    dlg->PlayListCheck->CheckBitBtn->click();
    return answers.texts;
  }

  test::TempDir home;
  test::FakeWorld w;
  NoVolume songVolume;
  SongStarter starter{w.ctx, songVolume, ""};
  Transport transport{w.ctx, starter};
  TransportSinglePlay single{transport};
  RecordingLauncher launcher;
  OpenDialog open;
  TBadDlg bad{w.st};
  std::unique_ptr<TSetUpDlg> dlg;
};

}  // namespace

class ListToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void checkGroupControls();
  void noListChosen();
  void listFileProblems();
  void allPresentEmptiesAnOpenResultWindow();
  void missingFilesListInWorkingListOrder();
  void resultWindowKeepsItsMargins();
  void longCheckShowsItsProgressPastASecond();
  void introMonitorPlaysEachSongForItsTimeInTitleOrder();
  void auditionStopsTheRunAndPlaysTheEntryAlone();
  void documentToolGetsThePathAsOneWord();
};

void ListToolsTest::checkGroupControls() {
  Tools t;
  PlayListCheckGroup* g = t.dlg->PlayListCheck;
  QVERIFY(t.dlg->Customise->isAncestorOf(g));
  QCOMPARE(g->title(), QStringLiteral(" Play List Check "));
  QCOMPARE(g->toolTip(), QStringLiteral("プレイリストの内容をチェックします"));
  const std::tuple<const char*, QString, QString> rows[] = {
      {"Play0RadioButton", "List 0", "リスト０の指定です"},
      {"Play1RadioButton", " List 1", "リスト1の指定です"},
      {"CheckBitBtn", "Path", "MIDIファイルのパスチェックをします"},
      {"IntroBitBtn", "Intro Mon", "指定リストのイントロ再生をします"},
  };
  for (const auto& [name, caption, hint] : rows) {
    auto* button = t.Get<QAbstractButton>(name);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
  }
  QVERIFY(!g->Play0RadioButton->isChecked() && !g->Play1RadioButton->isChecked());
  QCOMPARE(t.Get("IntroPanel")->toolTip(), QStringLiteral("イントロ再生時間（秒）"));
  auto* bar = t.Get<QScrollBar>("IntroScrollBar");
  QCOMPARE(bar->toolTip(), QStringLiteral("イントロ時間の調整（10-60秒）です"));
  QCOMPARE((QList<int>{bar->minimum(), bar->maximum(), bar->singleStep(), bar->pageStep(), bar->value()}),
           (QList<int>{10, 60, 5, 10, 30}));
  QCOMPARE(t.Get<QLabel>("IntroPanel")->text(), QStringLiteral("30"));

  // The bar sets the length; the filling shows what the run holds.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(t.w.st.IntroSeconds, 35);
  QCOMPARE(t.Get<QLabel>("IntroPanel")->text(), QStringLiteral("35"));
  t.w.st.IntroSeconds = 50;
  t.dlg->SetUpBitBtnClick();
  QCOMPARE(bar->value(), 50);
  QCOMPARE(t.Get<QLabel>("IntroPanel")->text(), QStringLiteral("50"));
}

void ListToolsTest::noListChosen() {
  Tools t;
  const QString text = QStringLiteral("List0 または List1 を指定してください");
  QCOMPARE(t.Check(-1), QStringList{text});
  test::MessageBoxAnswerer answers;
  t.dlg->PlayListCheck->IntroBitBtn->click();
  QCOMPARE(answers.texts, QStringList{text});
  QVERIFY(t.w.device.log.empty());
  QVERIFY(!t.w.introTimer.Enabled());
}

void ListToolsTest::listFileProblems() {
  Tools t;
  QCOMPARE(t.Check(0), QStringList{"指定リストはパスチェックできません"});
  std::filesystem::create_directories(t.home.path() / "LYRAN.DT1");   // a directory where the file should be
  QCOMPARE(t.Check(1), QStringList{"指定リストはパスチェックできません"});
  t.WriteList(0, "");
  QCOMPARE(t.Check(0), QStringList{"このリストには登録データがありません"});
  QVERIFY(!t.bad.isVisible());
  QVERIFY(!QApplication::overrideCursor());
}

void ListToolsTest::allPresentEmptiesAnOpenResultWindow() {
  Tools t;
  t.WriteList(0, "A\t" + t.Song("a.mid") + "\t+0\t1\r\n");
  t.WriteList(1, "B\t" + t.home.file("gone.mid") + "\t+0\t1\r\n");
  QVERIFY(t.Check(1).isEmpty());
  QVERIFY(t.bad.isVisible());
  QCOMPARE(t.BadLines().size(), 1);
  QCOMPARE(t.Check(0), QStringList{"ＭＩＤＩファイルの存在チェックは良好です"});
  QVERIFY(t.bad.isVisible());
  QVERIFY(t.BadLines().isEmpty());
}

// Lines that the editor would reject are checked all the same: by their Path when they
// have one, listed when they have none. A link to a song counts; a directory, a broken
// link and a missing file do not.
void ListToolsTest::missingFilesListInWorkingListOrder() {
  Tools t;
  const std::string song = t.Song("song.mid");
  std::filesystem::create_symlink(song, t.home.path() / "link.mid");
  std::filesystem::create_symlink(t.home.path() / "nowhere.mid", t.home.path() / "broken.mid");
  std::filesystem::create_directories(t.home.path() / "dir.mid");
  t.WriteList(0, Sjis("曲E\t" + t.home.file("broken.mid") + "\t+0\t1\r\n"
                      "A\t" + song + "\t+0\t1\r\n"
                      "B\t" + t.home.file("link.mid") + "\t+0\r\n"            // three fields
                      "C\t" + song + "\t+0\t1\textra\r\n"                    // a fourth TAB
                      "D\t" + t.home.file("dir.mid") + "\t+0\t1\r\n"
                      "no tabs at all\r\n"
                      "G\t" + song + "\r\n"                                     // no Path field
                      "F\t" + t.home.file("gone.mid") + "\t+0\t1\r\n"));
  t.w.st.EditListBox.SetSorted(true);   // as after a list page's load
  t.bad.hide();
  QVERIFY(t.Check(0).isEmpty());
  QVERIFY(t.bad.isVisible());
  QVERIFY(!t.bad.isModal());
  QCOMPARE(t.bad.windowTitle(), QStringLiteral("ＭＩＤＩファイルが存在しないデータ"));
  const QString dir = QString::fromStdString(t.home.dir());
  QCOMPARE(t.BadLines(), (QStringList{
                             "D → " + dir + "dir.mid",
                             "F → " + dir + "gone.mid",
                             "G " + QString::fromStdString(song) + " → ",
                             "no tabs at all → ",
                             "曲E → " + dir + "broken.mid",
                         }));
  // Closing the window keeps its lines for the next look.
  t.bad.close();
  QCOMPARE(t.BadLines().size(), 5);
}

void ListToolsTest::resultWindowKeepsItsMargins() {
  test::FakeWorld w;
  w.st.settings.USEFONT = 1;
  w.st.settings.FONTSIZ = 12;
  TBadDlg bad(w.st);
  QCOMPARE(bad.size(), QSize(400, 132));
  QCOMPARE(bad.BadListBox->geometry(), QRect(10, 10, 380, 112));
  bad.show();
  bad.resize(600, 300);
  QCOMPARE(bad.BadListBox->geometry(), QRect(10, 10, 580, 280));
  QVERIFY(bad.minimumSize() != bad.maximumSize());
  QCOMPARE(bad.BadListBox->font().family(), QStringLiteral("IPAMincho"));
  QCOMPARE(bad.BadListBox->font().pointSize(), 12);
  w.st.settings.USEFONT = 0;
  bad.ApplyListFont();
  QCOMPARE(bad.BadListBox->font().family(), QStringLiteral("IPAGothic"));
}

// The wait cursor at once; the dialog with the count only once the work has run for a
// second; both gone at the end.
void ListToolsTest::longCheckShowsItsProgressPastASecond() {
  QWidget window;
  WaitProgress progress(&window, QStringLiteral("checking"), 1000);
  progress.Begin();
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  progress.Show(1, 100000);
  QVERIFY(!progress.Dialog());
  QTest::qWait(1100);
  progress.Show(2, 100000);
  QVERIFY(progress.Dialog() && progress.Dialog()->isVisible());
  QCOMPARE(progress.Dialog()->windowModality(), Qt::ApplicationModal);
  QCOMPARE(progress.Dialog()->labelText(), QStringLiteral("checking\n2 / 100000"));
  progress.Show(100000, 100000);
  QCOMPARE(progress.Dialog()->value(), 100000);
  progress.End();
  QVERIFY(!progress.Dialog());
  QVERIFY(!QApplication::overrideCursor());
}

// List 1 chosen while list 0 plays at random, endlessly: the intro play switches to
// list 1, in title order, once through; each song gets the bar's seconds and the last
// one's end shows the closing notice. The modes stay as it set them.
void ListToolsTest::introMonitorPlaysEachSongForItsTimeInTitleOrder() {
  Tools t;
  t.WriteList(0, "Z\t" + t.Song("z.mid") + "\t+0\t1\r\n");
  t.WriteList(1, "Cee\t" + t.Song("c.mid") + "\t+0\t1\r\nAy\t" + t.Song("a.mid") + "\t+0\t1\r\nBee\t" +
                     t.Song("b.mid") + "\t+0\t1\r\n");
  Settings& s = t.w.st.settings;
  s.PLAYMOD = 0;
  s.RNDMODE = 2;
  s.CYCMODE = 1;
  t.dlg->SetUpBitBtnClick();
  t.transport.PlayBitBtnClick();
  QCOMPARE(t.w.device.openFile, t.home.file("z.mid"));

  PlayListCheckGroup* g = t.dlg->PlayListCheck;
  g->IntroScrollBar->setValue(10);
  g->Play1RadioButton->click();
  g->IntroBitBtn->click();
  QVERIFY(t.Get<QRadioButton>("List1RadioButton")->isChecked());
  QVERIFY(!t.Get<QRadioButton>("List0RadioButton")->isChecked());
  QVERIFY(t.Get<QToolButton>("Rnd0SpeedButton")->isChecked() && !t.Get<QToolButton>("Rnd2SpeedButton")->isChecked());
  QVERIFY(t.Get<QToolButton>("Cyc0SpeedButton")->isChecked() && !t.Get<QToolButton>("Cyc1SpeedButton")->isChecked());
  QCOMPARE((std::vector<int>{s.PLAYMOD, s.RNDMODE, s.CYCMODE}), (std::vector<int>{1, 0, 0}));
  QCOMPARE(t.w.st.IntroSeconds, 10);

  QStringList played;
  for (int i = 0; i < 3; ++i) {
    t.w.device.DeliverNotices();
    played << QString::fromStdString(t.w.device.openFile);
    QVERIFY(t.w.introTimer.Enabled());
    QCOMPARE(t.w.introTimer.Interval(), 10000);
    t.transport.IntroTimerTimer();
  }
  const QString dir = QString::fromStdString(t.home.dir());
  QCOMPARE(played, (QStringList{dir + "a.mid", dir + "b.mid", dir + "c.mid"}));
  QCOMPARE(t.w.main.caption, Sjis(".. Intro Play End"));
  QVERIFY(!t.w.introTimer.Enabled());
  QVERIFY(t.w.device.openFile.empty());
  QCOMPARE((std::vector<int>{s.PLAYMOD, s.RNDMODE, s.CYCMODE}), (std::vector<int>{1, 0, 0}));
}

// 試聴する while list 0 plays: the run stops, the entry plays alone, and the next Play
// builds the list's queue again from its first song.
void ListToolsTest::auditionStopsTheRunAndPlaysTheEntryAlone() {
  Tools t;
  const std::string a = t.Song("a.mid"), b = t.Song("b.mid");
  t.WriteList(0, "A\t" + a + "\t+0\t1\r\nB\t" + b + "\t+3\t2\r\n");
  t.w.st.settings.PLAYMOD = 0;
  t.transport.PlayBitBtnClick();
  QCOMPARE(t.w.device.openFile, a);

  t.dlg->LyranSet->setCurrentIndex(1);
  ListPage* page = t.dlg->List0Page;
  page->ListListBox->setCurrentRow(1);
  page->MonButton->click();
  t.w.device.DeliverNotices();
  QCOMPARE(t.w.device.openFile, b);
  QCOMPARE(t.w.st.MainListBox.Lines(), std::vector<std::string>{b});
  QVERIFY(t.transport.Run().SinglePlay());
  t.w.device.FinishAndDeliver();
  QVERIFY(t.w.device.openFile.empty());   // alone: nothing follows it

  t.transport.PlayBitBtnClick();
  QCOMPARE(t.w.device.openFile, a);
  QCOMPARE(t.w.st.MainListBox.Count(), 2);
}

void ListToolsTest::documentToolGetsThePathAsOneWord() {
  Tools t;
  const std::string song = t.home.dir() + "my songs/tune.mid";
  t.home.write("my songs/tune.mid", test::SimpleSong(60, 1));
  t.home.write("my songs/tune.TXT", "t");
  t.home.write("my songs/tune.DOC", "d");
  t.WriteList(0, "T\t" + song + "\t+0\t1\r\n");
  t.dlg->LyranSet->setCurrentIndex(1);
  ListPage* page = t.dlg->List0Page;
  page->ListListBox->setCurrentRow(0);
  QVERIFY(page->TxtButton->isEnabled() && page->DocButton->isEnabled());
  page->TxtButton->click();
  t.w.st.settings.EDTPATH = "mousepad --new-window";
  page->DocButton->click();
  const std::string doc = t.home.dir() + "my songs/tune.";
  QCOMPARE(t.launcher.words, (std::vector<std::vector<std::string>>{
                                 {"xdg-open", doc + "TXT"}, {"mousepad", "--new-window", doc + "DOC"}}));
  QVERIFY(!page->TxtButton->isEnabled() && !page->DocButton->isEnabled());
}

QTEST_MAIN(ListToolsTest)
#include "list_tools_test.moc"
