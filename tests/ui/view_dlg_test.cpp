/*
 * Drives TViewDlg through its child widgets and public calls and reads the effects back from a
 * TransportWorld: the run's song index, the device's log, the fields of the state and the saved
 * file. init builds a new world and a dialog on it for each test. A scene is set by filling
 * MainListBox, handing it to the dialog and telling the world which index plays. The selected row
 * and the playing index are separate, and the buttons are tested with the two equal and apart.
 * Editors are not started; the launcher records their command words.
 */
#include "ui/view_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "core/cp932.h"
#include "support/transport_world.h"
#include "support/qt_helpers.h"
#include "support/temp_dir.h"
#include "ui/qt_timer.h"

using namespace lyran;

namespace {

// Each start counts as a success, and its words are kept in the order of the calls. The object
// lives as long as the test class, so init has to empty it.
struct RecordingLauncher : Launcher {
  bool StartDetached(const std::vector<std::string>& words) override {
    started.push_back(words);
    return true;
  }
  std::vector<std::vector<std::string>> started;
};

}  // namespace

class ViewDlgTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TransportWorld> world;
  RecordingLauncher launcher;
  std::unique_ptr<TViewDlg> dlg;

  template <typename T>
  T* Child(const char* name) {
    return test::Find<T>(dlg.get(), name);
  }
  QListView* List() { return Child<QListView>("ViewListBox"); }
  // The window shows these queue lines.
  void ShowQueue(std::initializer_list<std::string> lines, QueueLineForm form = QueueLineForm::ListEntry) {
    // Filling MainListBox alone changes nothing in the window; the lines show once they are handed
    // over. The fields of a line are split by tabs: title, path, offset and a last digit.
    world->st.MainListBox.Clear();
    for (const std::string& line : lines) world->st.MainListBox.Add(line);
    dlg->ShowQueueLines(world->st.MainListBox, form);
  }
  void Click(const char* name) { Child<QPushButton>(name)->click(); }
  // A run of three songs, the second one playing.
  void PlayingSecondOfThree() {
    ShowQueue({"One\t/m/one.mid\t+0\t1", "Two\t/m/two.mid\t+0\t1", "Three\t/m/three.mid\t+0\t1"});
    world->PlayingAt(1, "/m/two.mid");
    dlg->SelectRow(1);
  }

 private slots:
  void init() {
    world = std::make_unique<test::TransportWorld>();
    launcher.started.clear();
    dlg = std::make_unique<TViewDlg>(world->st, world->transport, launcher);
  }
  // Runs after each test, a failed one too. The dialog was built on the world's state and
  // transport, so it goes before them.
  void cleanup() {
    dlg.reset();
    world.reset();
  }

  void createsItsControlsAndBaseWidths() {
    for (const char* name : {"ViewPanel", "ViewListBox", "SelMidiPanel", "SelBitBtn", "QuikBitBtn", "UpBitBtn",
                             "DownBitBtn", "TxtBitBtn", "DocBitBtn", "HSizeScrollBar", "PosMemBitBtn",
                             "CloseBitBtn", "VersionLabel"})
      QVERIFY2(dlg->findChild<QWidget*>(name), name);
    QVERIFY(dlg->findChild<QtTimer*>("CloseTimer"));
    QCOMPARE(dlg->size(), QSize(314, 311));
    // The constructor notes its own sizes in the state, and the width test below counts from them.
    QCOMPARE(world->st.ViewBaseWidth, 314);
    QCOMPARE(world->st.ViewListBaseWidth, List()->width());
    QCOMPARE(world->st.ViewLabelBaseLeft, Child<QLabel>("VersionLabel")->x());
    QCOMPARE(Child<QLabel>("SelMidiPanel")->text(), QStringLiteral("1"));
    QVERIFY(!Child<QPushButton>("TxtBitBtn")->isEnabled());
    QVERIFY(!Child<QPushButton>("DocBitBtn")->isEnabled());
    QCOMPARE(Child<QPushButton>("SelBitBtn")->toolTip(), QStringLiteral("指定した曲に変更する"));
    QCOMPARE(List()->font().family(), QStringLiteral("IPAGothic"));
    QCOMPARE(List()->font().pointSize(), 13);

    // The constructor reads these settings, so the changed values are tried on a second dialog.
    world->st.settings.USEHNT2 = 0;
    world->st.settings.USEFONT = 1;
    world->st.settings.FONTSIZ = 9;
    TViewDlg plain(world->st, world->transport, launcher);
    QVERIFY(plain.findChild<QPushButton*>("SelBitBtn")->toolTip().isEmpty());
    QCOMPARE(plain.findChild<QListView*>("ViewListBox")->font().family(), QStringLiteral("IPAMincho"));
  }

  void selStopsTheDeviceOneBeforeTheChosenRow() {
    PlayingSecondOfThree();
    test::SetCurrentRow(List(), 2);
    Click("SelBitBtn");
    // The index goes to one before the chosen row, 2 - 1 = 1, so that the step to the next song
    // lands on it. The playing song's index was 1 already, so the second half shows the change
    // more plainly: row 1 gives 0.
    QCOMPARE(world->transport.Run().SongIndex(), 1);
    QCOMPARE(world->device.log, std::vector<std::string>{"Stop"});

    // A double click on the current song's row starts it again.
    world->device.Play();
    // The first Stop is still in the log; emptying it leaves just what the double click adds.
    world->device.log.clear();
    test::SetCurrentRow(List(), 1);
    test::DoubleClickRow(List(), 1);
    QCOMPARE(world->transport.Run().SongIndex(), 0);
    QCOMPARE(world->device.log, std::vector<std::string>{"Stop"});
  }

  void selWithoutAnOpenFileShowsTheDeviceError() {
    // Without PlayingAt the device has no open file, so its Stop fails. Row 0 puts the index at 0
    // - 1 = -1.
    ShowQueue({"One\t/m/one.mid\t+0\t1"});
    dlg->SelectRow(0);
    test::MessageBoxAnswerer boxes;
    Click("SelBitBtn");
    QCOMPARE(boxes.texts, QStringList{QString::fromStdString(NotOpenError().what())});
    QCOMPARE(world->transport.Run().SongIndex(), -1);   // kept; the next Play starts from 0 again
    // The handler itself throws; only its connection shows the box.
    QVERIFY_THROWS_EXCEPTION(DeviceError, dlg->SelBitBtnClick());
  }

  void quickOnTheCurrentRowOnlyCloses() {
    PlayingSecondOfThree();
    dlg->ShowAndRaise();
    world->st.ViewShown = true;
    Click("QuikBitBtn");
    // The selected row is the one playing, so there is no Stop and no change of index; SelBitBtn
    // on the same row would start the song again.
    QVERIFY(world->device.log.empty());
    QCOMPARE(world->transport.Run().SongIndex(), 1);
    QVERIFY(!dlg->isVisible());
    QVERIFY(!world->st.ViewShown);
  }

  void quickOnAnotherRowChoosesThenCloses() {
    PlayingSecondOfThree();
    dlg->ShowAndRaise();
    world->st.ViewShown = true;
    test::SetCurrentRow(List(), 0);
    Click("QuikBitBtn");
    QCOMPARE(world->device.log, std::vector<std::string>{"Stop"});
    QCOMPARE(world->transport.Run().SongIndex(), -1);
    QVERIFY(!dlg->isVisible());
    QVERIFY(!world->st.ViewShown);
  }

  void widthRuleAndVersionLine() {
    auto* bar = Child<QScrollBar>("HSizeScrollBar");
    auto* label = Child<QLabel>("VersionLabel");
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 600);
    QCOMPARE(bar->pageStep(), 10);

    // 301 is the first bar value with the version line and 300 the last without it. The label
    // moves as well, from its base left to the list's base width + 51.
    dlg->SetWidthBar(301);
    QCOMPARE(dlg->width(), 314 + 301);
    QCOMPARE(List()->width(), world->st.ViewListBaseWidth + 301);
    QCOMPARE(label->text(), TViewDlg::VersionLine());
    QVERIFY(label->text().startsWith(QStringLiteral("LYRAN95 for Linux ")));
    QCOMPARE(label->x(), world->st.ViewListBaseWidth + 51);
    // QRect::right() is the last column inside, so less than the width means that the label fits.
    QVERIFY(label->geometry().right() < dlg->width());

    dlg->SetWidthBar(300);
    QCOMPARE(dlg->width(), 314 + 300);
    QCOMPARE(List()->width(), world->st.ViewListBaseWidth + 300);
    QVERIFY(label->text().isEmpty());
    QCOMPARE(label->x(), world->st.ViewLabelBaseLeft);

    // Widths are counted from the base, not from the last width: 301, 300 and 0 give 615, 614 and
    // 314.
    dlg->SetWidthBar(0);
    QCOMPARE(dlg->width(), 314);
  }

  void positionSaveWritesTheWindowsPlace() {
    test::TempDir home;
    world->st.ProgramDir = home.dir();
    // The main window's place has to come through the save unchanged, beside the three values of
    // this window.
    world->st.positions.MANHPOS = 7;
    world->st.positions.MANVPOS = 8;
    dlg->ShowAndRaise();
    dlg->MoveTo(120, 80);
    dlg->SetWidthBar(40);
    test::MessageBoxAnswerer boxes;
    Click("PosMemBitBtn");
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("ウィンドウ位置情報を保存しました")});
    // VIWSIZE is the bar's value, 40, not the window's width of 354. The whole file is compared,
    // with its order and its \r\n line ends.
    QCOMPARE(home.read("LYRAN95.POS"),
             std::string("MANHPOS=7\r\nMANVPOS=8\r\nVIWHPOS=120\r\nVIWVPOS=80\r\nVIWSIZE=40\r\n"));
  }

  // A place saved at a smaller scale or on a wider screen: Play moves the window there,
  // sets the width, shows it; the whole window stays on the screen at its size.
  void savedPlaceOffTheScreenIsMovedIn_data() {
    // QtTest runs the test below once for each row. The second row's right edge lies at 400 + 314
    // = 714 at the base width, but at 1028 once the bar has added its 314.
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<int>("widthBar");
    QTest::newRow("past the right edge") << QPoint(900, 80) << 0;
    QTest::newRow("widened past the right edge") << QPoint(400, 80) << 314;
    QTest::newRow("past the bottom") << QPoint(100, 2000) << 0;
    QTest::newRow("above and left") << QPoint(-400, -300) << 20;
  }
  void savedPlaceOffTheScreenIsMovedIn() {
    QFETCH(QPoint, saved);
    QFETCH(int, widthBar);
    const QRect free = dlg->screen()->availableGeometry();
    dlg->MoveTo(saved.x(), saved.y());
    dlg->SetWidthBar(widthBar);
    dlg->ShowAndRaise();
    // The frame that a window system adds is known only once the window is on the screen, so the
    // geometry is read after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    const QRect frame = dlg->frameGeometry();
    QVERIFY2(free.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                  .arg(frame.width()).arg(frame.height())));
    // The window is to be moved in, not shrunk to fit.
    QCOMPARE(dlg->width(), 314 + widthBar);
    // Moved the least: a side that fitted stays where it was, up to the frame the window
    // got when it was shown.
    const int frameSlack = frame.width() - dlg->width();
    // QRect::right() is left + width - 1, hence the + 1. On a screen 800 wide, a frame of 314
    // saved at x = 486 still fits, as 486 + 314 = 800, and may then shift by no more than its
    // borders; from 487 on this check does not apply.
    if (saved.x() >= free.left() && saved.x() + frame.width() <= free.right() + 1)
      QVERIFY(std::abs(frame.x() - saved.x()) <= frameSlack);
    if (saved.y() >= free.top() && saved.y() + frame.height() <= free.bottom() + 1)
      QVERIFY(std::abs(frame.y() - saved.y()) <= frameSlack);
  }

  void aPlaceOnTheScreenIsKept() {
    dlg->MoveTo(120, 80);
    dlg->SetWidthBar(40);
    dlg->ShowAndRaise();
    QCOMPARE(dlg->pos(), QPoint(120, 80));
  }

  void failingPositionSaveShowsTheErrorOnly() {
    // No file can be created in a directory that does not exist. The wording of the error is left
    // open; it just has to be the one box shown, and not the success message.
    world->st.ProgramDir = "/nonexistent-lyran-dir/";
    test::MessageBoxAnswerer boxes;
    Click("PosMemBitBtn");
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0] != QStringLiteral("ウィンドウ位置情報を保存しました"));
  }

  void autoCloseFiresOnce() {
    dlg->ShowAndRaise();
    world->st.ViewShown = true;
    // Closing by the timer has the effect of the close button: ViewShown is cleared too, and the
    // timer is switched off, so it does not fire again.
    dlg->ArmCloseTimer(30);
    auto* timer = dlg->findChild<QtTimer*>("CloseTimer");
    QVERIFY(timer->Enabled());
    QCOMPARE(timer->Interval(), 30);
    QTRY_VERIFY(!dlg->isVisible());
    QVERIFY(!world->st.ViewShown);
    QVERIFY(!timer->Enabled());
  }

  void viewShownFollowsOnlyTheCloseButton() {
    dlg->ShowAndRaise();
    world->st.ViewShown = true;
    // A minute is far longer than the test takes, so the hiding below cannot come from the timer.
    dlg->ArmCloseTimer(60000);
    dlg->close();   // by the frame
    QVERIFY(!dlg->isVisible());
    QVERIFY(world->st.ViewShown);

    dlg->ShowAndRaise();
    dlg->HideWindow();   // Stop hides the window without touching ViewShown
    QVERIFY(!dlg->isVisible());
    QVERIFY(world->st.ViewShown);

    dlg->ShowAndRaise();
    Click("CloseBitBtn");
    QVERIFY(!dlg->isVisible());
    QVERIFY(!world->st.ViewShown);
    QVERIFY(!dlg->findChild<QtTimer*>("CloseTimer")->Enabled());
  }

  void documentsOpenOncePerSongStart() {
    test::TempDir dir;
    // The folder's name has a dot in it, and the document's name is the path up to that dot:
    // MY.DIR/SONG.MID gives MY.TXT beside the folder, not SONG.TXT inside it.
    const std::string song = dir.dir() + "MY.DIR/SONG.MID";
    std::filesystem::create_directories(dir.path() / "MY.DIR");
    // MY.DOC is not written, yet its case expects a start as well: the click does not ask whether
    // the document exists.
    dir.write("MY.TXT", "text");
    struct Case {
      std::string line;
      const char* button;
      std::string document;
    } cases[] = {
        {"!1 Song by X\t" + song + "\t+0\t1", "TxtBitBtn", dir.dir() + "MY.TXT"},
        {"!1 Song by X\t" + song + "\t+0\t1", "DocBitBtn", dir.dir() + "MY.DOC"},
        {song, "TxtBitBtn", dir.dir() + "MY.TXT"},   // EASY and single play: a bare path
    };
    // Split at the blanks this gives three words, and the document follows as the fourth.
    world->st.settings.EDTPATH = "mousepad --line 1";
    for (const Case& c : cases) {
      world->st.MainListBox.Clear();
      // A line ahead of the song puts it at index 1, so a path taken from the first line would
      // show.
      world->st.MainListBox.Add("other\t/x.mid\t+0\t1");
      world->st.MainListBox.Add(c.line);
      world->PlayingAt(1);
      // A click switches its button off, so both are switched on again in each round.
      dlg->SetDocumentButtons(true, true);
      launcher.started.clear();
      Click(c.button);
      QCOMPARE(launcher.started.size(), std::size_t(1));
      QCOMPARE(launcher.started[0], (std::vector<std::string>{"mousepad", "--line", "1", c.document}));
      QVERIFY(!Child<QPushButton>(c.button)->isEnabled());
    }
  }

  void documentAfterTheRunEndedDoesNothing() {
    // The list holds row 0 alone while the run's index is 1, past the end. There is no line to
    // take a path from, so nothing starts although the button is enabled.
    world->st.MainListBox.Add("Song\t/m/a.mid\t+0\t1");
    world->PlayingAt(1);
    dlg->SetDocumentButtons(true, true);
    Click("TxtBitBtn");
    QVERIFY(launcher.started.empty());
  }

  void stepsClickTheMainWindowsButtons() {
    QPushButton back, next;
    int backs = 0, nexts = 0;
    // The dialog does not step by itself: it sends a signal, and the connected button does the
    // work.
    connect(&back, &QPushButton::clicked, [&] { backs++; });
    connect(&next, &QPushButton::clicked, [&] { nexts++; });
    // as the program's wiring connects them
    connect(dlg.get(), &TViewDlg::backRequested, &back, &QPushButton::click);
    connect(dlg.get(), &TViewDlg::nextRequested, &next, &QPushButton::click);
    Click("UpBitBtn");
    Click("DownBitBtn");
    Click("DownBitBtn");
    QCOMPARE(backs, 1);
    QCOMPARE(nexts, 2);
  }

  void portWritesCaptionLinesAndSelection() {
    // The dialog takes its text in Shift-JIS, hence Sjis() round the literals; plain ASCII is the
    // same in both.
    dlg->SetCaption(Sjis("LIST-2 (NEW/LES) 3曲"));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("LIST-2 (NEW/LES) 3曲"));
    ShowQueue({Sjis("夜の曲\t/m/night.mid\t+0\t1"), "Two\t/m/two.mid\t-1\t0"});
    dlg->SelectRow(1);
    dlg->SetPositionText("2");
    // The last digit of the line, 0, 1 or 2, gives L, M or S; the offset and the title follow, and
    // the path is left out.
    QCOMPARE(test::RowText(List(), 0), QStringLiteral("M +0 夜の曲"));
    QCOMPARE(test::CurrentRow(List()), 1);
    QCOMPARE(Child<QLabel>("SelMidiPanel")->text(), QStringLiteral("2"));
    QVERIFY(test::RowRect(List(), 0).height() >= 15);

    // The rows are the queue's lines as they were given; the queue's next run does not
    // reach them before the window is given it.
    world->st.MainListBox.Clear();
    world->st.MainListBox.Add("Other\t/m/o.mid\t+5\t2");
    QCOMPARE(test::RowCount(List()), 2);
    QCOMPARE(test::RowText(List(), 1), QStringLiteral("L -1 Two"));
    dlg->ShowQueueLines(world->st.MainListBox, QueueLineForm::ListEntry);
    QCOMPARE(test::RowText(List(), 0), QStringLiteral("S +5 Other"));
    // The other form puts a three-digit number, counted from 1, before the line and keeps its
    // tabs.
    dlg->ShowQueueLines(world->st.MainListBox, QueueLineForm::NumberedPath);
    QCOMPARE(test::RowText(List(), 0), QStringLiteral("001 Other\t/m/o.mid\t+5\t2"));

    dlg->ClearLines();
    QCOMPARE(test::RowCount(List()), 0);
    QCOMPARE(test::CurrentRow(List()), -1);
  }
};

QTEST_MAIN(ViewDlgTest)
#include "view_dlg_test.moc"
