// The main window offscreen: its controls by name and place in both body designs, the
// display panel rules, the mode and order switches, exit, title bar, minimise, drag and
// the hint placement.
#include <QAbstractButton>
#include <QLabel>
#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <fstream>
#include <functional>
#include <memory>

#include "core/cp932.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "player/volume_control.h"
#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/qt_helpers.h"
#include "ui/bevel_panel.h"
#include "ui/control_events.h"
#include "ui/error_guard.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"
#include "ui/picture_button.h"
#include "ui/qt_text.h"
#include "ui/svg_picture.h"

using namespace lyran;

namespace {

// A main window created on a program directory holding the given settings lines.
struct Bar {
  // `prepare` makes what else the program directory holds before the window reads it.
  explicit Bar(const std::string& ini = "", const std::string& pos = "",
               const std::function<void(const std::string&)>& prepare = {}) {
    // The directory goes when the Bar goes, so what a test writes or saves in it does not reach
    // the next test.
    home.setAutoRemove(true);
    // The closing slash is needed, because file names are appended to `dir` with nothing in
    // between, here and in the tests' expected paths.
    dir = home.path().toStdString() + "/";
    // An empty text writes no file at all, so the window starts on its built-in settings. Binary
    // mode keeps the \r\n line ends of the tests exactly as written.
    if (!ini.empty()) std::ofstream(dir + "LYRAN95.INI", std::ios::binary) << ini;
    if (!pos.empty()) std::ofstream(dir + "LYRAN95.POS", std::ios::binary) << pos;
    if (prepare) prepare(dir);
    // The form works on this `st` and `device`, so a test can read settings through `bar.st` after
    // a click and drive the device behind the form. FormCreate comes last, as it reads the
    // directory filled above. It does not show the window; tests that need it on screen call
    // show().
    form = std::make_unique<TMainForm>(st, &device);
    form->FormCreate(dir, {});
  }
  template <typename W = QWidget>
  W* Get(const char* name) const {
    return test::Find<W>(form.get(), name);
  }
  QLabel* Display() const { return Get<QLabel>("DispPanel"); }
  QString Letter() const { return Get<QLabel>("InfoLabel")->text(); }
  bool PosFileExists() const { return QFile::exists(QString::fromStdString(dir + "LYRAN95.POS")); }
  std::string PosFile() const {
    // Reads the raw bytes, so \r\n can be compared as written. A missing file also gives an empty
    // string, which is why PosFileExists is a check of its own.
    std::ifstream in(dir + "LYRAN95.POS", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The order of these members matters: they are destroyed from the bottom up, so the form goes
  // first while the device, the state and the directory it was given are still there.
  QTemporaryDir home;
  std::string dir;
  AppState st;
  test::FakeSequencerDevice device;
  std::unique_ptr<TMainForm> form;
};

// Drives the fake device directly, with no Transport and no real file behind the path. It leaves
// one "Play" in the device log, the base from which the replay tests count.
void StartPlaying(test::FakeSequencerDevice& device) {
  device.SetFileName("/songs/a.mid");
  device.Open();
  device.Play();
}

// The accessibility tools' Press on a control; false when the control offers none.
bool PressByAccessibility(QWidget* control) {
  // Either interface can be null for a control that offers no actions, and that counts as "no
  // press offered". True means only that the action was sent: callers wait for a picture button's
  // click with QTRY, but expect a picture box's click at once.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
  QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
  if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
  actions->doAction(QAccessibleActionInterface::pressAction());
  return true;
}

// The display's text colours: cyan for songs and notices (kinds 0 and 1), yellow for errors (kind
// 2).
const QColor kCyan{128, 255, 255};
const QColor kYellow{255, 255, 0};

}  // namespace

// QtTest runs the private slots in the order declared here, and a slot whose name ends in _data
// supplies the rows for its namesake. Each test builds its own Bar, so no settings or window state
// pass from one to the next.
class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAtTheirDesignedPlaces_data();
  void controlsAtTheirDesignedPlaces();
  void bodyDesigns();
  void everyPictureIsInTheResources();
  void displayText_data();
  void displayText();
  void displayKindOutsideTheThreeKeepsTheStyle();
  void textsThatBypassTheRemoteBar();
  void modeLetterSteps();
  void modeSwitchIgnoredWhilePlayingOrPaused();
  void orderSwitchBothWaysWithHints();
  void hintsFollowUseHnt1ButModeImageAlwaysShows();
  void powerButtonSavesThePlaceWithPosCtrl0();
  void powerButtonWritesNothingWithPosCtrl1();
  void failingPositionWriteKeepsTheWindowOpen();
  void anUnreadPositionFileIsKeptAndThePowerButtonStillEnds();
  void titleBarToggleKeepsTheBarAndReplays();
  void minimiseWithIconActTakesATitleBarUntilRestored();
  void dragFollowsTheMouseWithoutAWindowManager();
  void savedPlaceFromThePositionFile();
  void tooltipsShowBesideTheCursor();
  void pictureButtonsTakeNoKeyboardFocus();
  void accessibilityPressActsAsAClick();
  void accessibilityPressOnPlayStartsTheRun();
};

void MainFormTest::controlsAtTheirDesignedPlaces_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("designed");
  QTest::addColumn<bool>("deluxe");
  struct Row {
    const char* name;
    const char* parent;
    QRect designed;
  } rows[] = {
      {"Panel2", "Panel1", {0, 0, 319, 63}},       {"Panel3", "Panel2", {44, 6, 265, 35}},
      {"MarkImage", "Panel3", {4, 4, 32, 29}},     {"Panel5", "Panel3", {36, 6, 221, 25}},
      {"DispPanel", "Panel5", {8, 4, 185, 18}},    {"InfoLabel", "Panel5", {205, 3, 9, 16}},
      {"Panel4", "Panel2", {9, 6, 31, 51}},        {"PowBitBtn", "Panel4", {3, 2, 25, 15}},
      {"IcoBitBtn", "Panel4", {3, 18, 25, 15}},    {"BarBitBtn", "Panel4", {3, 34, 25, 15}},
      {"BackBitBtn", "Panel2", {44, 40, 25, 19}},  {"NextBitBtn", "Panel2", {68, 40, 25, 19}},
      {"PlayBitBtn", "Panel2", {98, 40, 75, 19}},  {"PauseBitBtn", "Panel2", {178, 40, 33, 19}},
      {"StopBitBtn", "Panel2", {210, 40, 41, 19}}, {"SetUpBitBtn", "Panel2", {256, 40, 53, 19}},
      {"VolImage", "Panel1", {15, 63, 175, 8}},    {"RefDownImage", "Panel1", {201, 63, 15, 8}},
      {"DownImage", "Panel1", {220, 63, 15, 8}},   {"UpImage", "Panel1", {240, 63, 15, 8}},
      {"RefUpImage", "Panel1", {258, 63, 15, 8}},  {"ModeImage", "Panel1", {285, 63, 20, 8}},
  };
  for (const auto& r : rows) {
    // Both bodies expect the same rectangle. The deluxe body shifts Panel1 itself by 15 pixels,
    // but the places below are relative to the parent, so the shift does not show in them.
    for (int deluxe : {0, 1}) {
      QTest::addRow("%s %s", r.name, deluxe ? "deluxe" : "compact")
          << QString::fromLatin1(r.name) << QString::fromLatin1(r.parent) << r.designed << (deluxe == 1);
    }
  }
}

// Designed places are inside the parent's border (Panel1 has a one-pixel border).
void MainFormTest::controlsAtTheirDesignedPlaces() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, designed);
  QFETCH(bool, deluxe);
  Bar bar(deluxe ? "DELUXED=1\r\n" : "");
  auto* w = bar.form->findChild<QWidget*>(name);
  QVERIFY2(w, qPrintable(name));
  QCOMPARE(w->parentWidget()->objectName(), parent);
  auto* panel = qobject_cast<BevelPanel*>(w->parentWidget());
  QVERIFY(panel);
  // For Panel2 the one-pixel border turns the designed (0, 0, 319, 63) into (1, 1, 319, 63), which
  // fills the 321-pixel width of Panel1 exactly.
  QCOMPARE(w->geometry(), designed.translated(panel->ClientOrigin()));
  // Picks out the five volume pictures by name: the endings also catch RefUpImage and
  // RefDownImage, while ModeImage matches none of the three tests. These five start hidden.
  const bool volume = name.contains(QLatin1String("Vol")) || name.endsWith(QLatin1String("UpImage")) ||
                      name.endsWith(QLatin1String("DownImage"));
  // The form has not been shown, so isVisible() would be false for every control. isVisibleTo()
  // asks whether the control would appear if the form did.
  QCOMPARE(w->isVisibleTo(bar.form.get()), !volume);
}

void MainFormTest::bodyDesigns() {
  struct Case {
    const char* ini;
    QSize client;
    // These are the left edges of the three parts. The compact client is 321 wide, so side
    // pictures at 450 lie outside it and are not seen. In the deluxe body Panel1 covers 15 to 335
    // and the right side begins at 335, one pixel under or over the panel's edge.
    int panel1, sideL, sideR;
  } cases[] = {
      {"DELUXED=1\r\n", {350, 75}, 15, 0, 335},
      {"", {321, 75}, 0, 450, 450},
      {"DELUXED=0\r\n", {321, 75}, 0, 450, 450},
  };
  for (const auto& c : cases) {
    Bar bar(c.ini);
    QCOMPARE(bar.form->objectName(), QStringLiteral("MainForm"));
    QCOMPARE(bar.form->windowTitle(), QStringLiteral("LYRAN95"));
    QVERIFY(bar.form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(bar.form->size(), c.client);
    QCOMPARE(bar.Get("Panel1")->geometry(), QRect(c.panel1, 0, 321, 75));
    QCOMPARE(bar.Get("SideLImage")->geometry(), QRect(c.sideL, 0, 15, 75));
    QCOMPARE(bar.Get("SideRImage")->geometry(), QRect(c.sideR, 0, 15, 75));
    QCOMPARE(bar.Display()->text(), QStringLiteral(" presented by N-Kei"));
    const QFont f = bar.Display()->font();
    QCOMPARE(f.family(), QStringLiteral("IPAGothic"));
    QCOMPARE(f.pixelSize(), 17);
    QVERIFY(f.bold() && f.italic());
    QCOMPARE(bar.Display()->palette().color(QPalette::WindowText), kCyan);
    QCOMPARE(bar.Display()->palette().color(QPalette::Window), QColor(Qt::black));
  }
  Bar onTop("VIWFRNT=1\r\n");
  QVERIFY(onTop.form->windowFlags() & Qt::WindowStaysOnTopHint);
  Bar normal;
  QVERIFY(!(normal.form->windowFlags() & Qt::WindowStaysOnTopHint));
}

void MainFormTest::everyPictureIsInTheResources() {
  Bar bar;
  // Goes through whatever picture controls the form has, so a new one with a missing picture fails
  // here under its own name without being added to a list.
  for (auto* b : bar.form->findChildren<PictureButton*>()) QVERIFY2(PictureExists(b->Picture()), qPrintable(b->objectName()));
  for (auto* p : bar.form->findChildren<PictureBox*>()) QVERIFY2(PictureExists(p->Picture()), qPrintable(p->objectName()));
  // The "on" pictures are not in use at the start, so the loops above cannot see them. They have
  // to be switched in before they can be checked.
  bar.form->SetPlayPicture(true);
  bar.form->SetPausePicture(true);
  QCOMPARE(bar.form->PlayBitBtn->Picture(), QStringLiteral("play_on"));
  QVERIFY(PictureExists(bar.form->PlayBitBtn->Picture()));
  QVERIFY(PictureExists(bar.form->PauseBitBtn->Picture()));
  bar.form->SetPlayPicture(false);
  QCOMPARE(bar.form->PlayBitBtn->Picture(), QStringLiteral("play_off"));
}

void MainFormTest::displayText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<bool>("italic");
  // The expected text loses a leading !1, !2 or !3 together with the blank after it: "!1 New Song"
  // gives "New Song" and a bare "!1" gives nothing. "!4 Song" stays whole, since 4 is no mark. The
  // kind, not the mark, decides colour and slant.
  QTest::newRow("ampersand") << "Rock & Roll" << 0 << "Rock & Roll" << kCyan << false;
  QTest::newRow("new mark") << "!1 New Song" << 0 << "New Song" << kCyan << false;
  QTest::newRow("mark only") << "!1" << 0 << "" << kCyan << false;
  QTest::newRow("third mark") << "!3 春の海" << 0 << "春の海" << kCyan << false;
  QTest::newRow("not a mark") << "!4 Song" << 0 << "!4 Song" << kCyan << false;
  QTest::newRow("notice") << ".. 再生を中止した" << 1 << ".. 再生を中止した" << kCyan << true;
  QTest::newRow("error") << "!2 壊れた曲" << 2 << "壊れた曲" << kYellow << false;
}

void MainFormTest::displayText() {
  QFETCH(QString, text);
  QFETCH(int, kind);
  QFETCH(QString, shown);
  QFETCH(QColor, colour);
  QFETCH(bool, italic);
  Bar bar;
  QSignalSpy remote(bar.form.get(), &TMainForm::remoteCaptionChanged);
  bar.form->ShowDisplayText(FromQt(text), kind);
  QCOMPARE(bar.Display()->text(), shown);
  // Plain text keeps a title that happens to contain markup from being rendered as rich text.
  QCOMPARE(bar.Display()->textFormat(), Qt::PlainText);
  QCOMPARE(bar.Display()->palette().color(QPalette::WindowText), colour);
  QCOMPARE(bar.Display()->font().italic(), italic);
  QVERIFY(bar.Display()->font().bold());
  // One call tells the remote bar once, and with the text already stripped of its mark, so the
  // receiver has no marks to remove.
  QCOMPARE(remote.count(), 1);
  QCOMPARE(remote.at(0).at(0).toString(), shown);
}

void MainFormTest::displayKindOutsideTheThreeKeepsTheStyle() {
  Bar bar;
  // A style other than the starting one is set first. If the unknown kind 7 fell back to the
  // default, the yellow would be lost; the same trick with the italic of kind 1 covers -1 below.
  bar.form->ShowDisplayText(Sjis("bad.mid"), 2);
  bar.form->ShowDisplayText(Sjis("other"), 7);
  QCOMPARE(bar.Display()->text(), QStringLiteral("other"));
  QCOMPARE(bar.Display()->palette().color(QPalette::WindowText), kYellow);
  bar.form->ShowDisplayText(Sjis(".. No.3"), 1);
  bar.form->ShowDisplayText(Sjis("x"), -1);
  QVERIFY(bar.Display()->font().italic());
  QCOMPARE(bar.Display()->palette().color(QPalette::WindowText), kCyan);
}

void MainFormTest::textsThatBypassTheRemoteBar() {
  Bar bar;
  QSignalSpy remote(bar.form.get(), &TMainForm::remoteCaptionChanged);
  bar.form->ShowDisplayText(Sjis("Song"), 0);
  bar.form->ClearDisplayCaption();
  QCOMPARE(bar.Display()->text(), QString());
  QVERIFY(!bar.Display()->font().italic());
  bar.form->ShowIntroPlayEnd();
  QCOMPARE(bar.Display()->text(), QStringLiteral(".. Intro Play End"));
  QVERIFY(bar.Display()->font().italic() && bar.Display()->font().bold());
  // The single signal comes from the first ShowDisplayText. Clearing the caption and the intro
  // notice change the panel without telling the remote bar.
  QCOMPARE(remote.count(), 1);
}

void MainFormTest::modeLetterSteps() {
  Bar bar("PLAYMOD=0\r\n");
  std::vector<int> told;
  QObject::connect(bar.form.get(), &TMainForm::playModeSwitched, [&](int mode) { told.push_back(mode); });
  QLabel* letter = bar.Get<QLabel>("InfoLabel");
  QCOMPARE(bar.Letter(), QStringLiteral("0"));
  QString seen;
  for (int i = 0; i < 6; ++i) {
    QTest::mouseClick(letter, Qt::LeftButton);
    seen += bar.Letter();
  }
  // Left clicks go forward through the modes 0 to 5, shown as 0, 1, 2, P, A, E, and wrap: six
  // clicks from 0 read 1, 2, P, A, E and 0 again.
  QCOMPARE(seen, QStringLiteral("12PAE0"));
  QCOMPARE(bar.st.settings.PLAYMOD, 0);
  // Right and middle buttons step backwards, and do so on the press alone; no release is sent
  // here. From 0 the step wraps to 5 (E), then goes to 4 (A).
  QTest::mousePress(letter, Qt::RightButton);
  QCOMPARE(bar.Letter(), QStringLiteral("E"));
  QTest::mousePress(letter, Qt::MiddleButton);
  QCOMPARE(bar.Letter(), QStringLiteral("A"));
  QCOMPARE(bar.st.settings.PLAYMOD, 4);
  QCOMPARE(told, (std::vector<int>{1, 2, 3, 4, 5, 0, 5, 4}));
}

void MainFormTest::modeSwitchIgnoredWhilePlayingOrPaused() {
  Bar bar;
  QLabel* letter = bar.Get<QLabel>("InfoLabel");
  StartPlaying(bar.device);
  QTest::mouseClick(letter, Qt::LeftButton);
  QTest::mousePress(letter, Qt::RightButton);
  // With no settings file the mode starts at 5, letter E. The left and right presses above would
  // cancel each other out if both were taken; the paused click below and the stored mode settle
  // it, as a single step would show.
  QCOMPARE(bar.Letter(), QStringLiteral("E"));
  bar.device.Pause();
  QTest::mouseClick(letter, Qt::LeftButton);
  QCOMPARE(bar.Letter(), QStringLiteral("E"));
  QCOMPARE(bar.st.settings.PLAYMOD, 5);
  // A stopped device is still open, yet the switch works again: 5 wraps to 0 here, and closing the
  // device then lets the next click go on to 1.
  bar.device.Stop();
  QTest::mouseClick(letter, Qt::LeftButton);
  QCOMPARE(bar.Letter(), QStringLiteral("0"));
  bar.device.Close();
  QTest::mouseClick(letter, Qt::LeftButton);
  QCOMPARE(bar.Letter(), QStringLiteral("1"));
}

void MainFormTest::orderSwitchBothWaysWithHints() {
  Bar bar;
  std::vector<int> told;
  QObject::connect(bar.form.get(), &TMainForm::orderModeSwitched, [&](int order) { told.push_back(order); });
  PictureBox* order = bar.Get<PictureBox>("ModeImage");
  QCOMPARE(order->toolTip(), QString());  // no RNDMODE line: no hint yet
  QStringList hints;
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(order, Qt::LeftButton);
    hints << order->toolTip();
  }
  // The order runs 0 to 1 to 2 and back to 0, with the hints " NOR", " NEW" and " RND" in that
  // sequence. The first left click gives " NEW", so a missing RNDMODE line acts as 0.
  QCOMPARE(hints, (QStringList{" NEW", " RND", " NOR"}));
  hints.clear();
  for (int i = 0; i < 3; ++i) {
    QTest::mousePress(order, Qt::RightButton);
    hints << order->toolTip();
  }
  QCOMPARE(hints, (QStringList{" RND", " NEW", " NOR"}));
  QCOMPARE(bar.st.settings.RNDMODE, 0);
  QCOMPARE(told, (std::vector<int>{1, 2, 0, 2, 1, 0}));
  Bar fromSettings("RNDMODE=2\r\n");
  QCOMPARE(fromSettings.Get("ModeImage")->toolTip(), QStringLiteral(" RND"));
}

void MainFormTest::hintsFollowUseHnt1ButModeImageAlwaysShows() {
  Bar shown("RNDMODE=1\r\n");
  QCOMPARE(shown.Get("PowBitBtn")->toolTip(), QStringLiteral("LYRAN95を終了する"));
  QCOMPARE(shown.Display()->toolTip(), QStringLiteral("曲名表示(クリックで演奏リストを表示)"));
  QCOMPARE(shown.Get("RefUpImage")->toolTip(), QStringLiteral("基準音量値を上げる"));
  Bar hidden("USEHNT1=0\r\nRNDMODE=1\r\n");
  for (const char* name : {"PowBitBtn", "PlayBitBtn", "SetUpBitBtn", "DispPanel", "InfoLabel", "VolImage"}) {
    QCOMPARE(hidden.Get(name)->toolTip(), QString());
  }
  QCOMPARE(hidden.Get("ModeImage")->toolTip(), QStringLiteral(" NEW"));
  // The hints can come back at run time, so the form has to keep their texts even while the
  // tooltips are empty.
  hidden.form->SetShowHints(true);
  QCOMPARE(hidden.Get("StopBitBtn")->toolTip(), QStringLiteral("ストップにする"));
}

void MainFormTest::powerButtonSavesThePlaceWithPosCtrl0() {
  Bar bar;
  bar.form->show();
  // A place away from the origin, so that the saved 100 and 50 cannot be mistaken for unset
  // values. The other three entries are written too, as 0.
  bar.form->move(100, 50);
  QSignalSpy closed(bar.form.get(), &TMainForm::closed);
  bar.form->PowBitBtn->click();
  QCOMPARE(closed.count(), 1);
  QVERIFY(!bar.form->isVisible());
  QCOMPARE(bar.PosFile(), std::string("MANHPOS=100\r\nMANVPOS=50\r\nVIWHPOS=0\r\nVIWVPOS=0\r\nVIWSIZE=0\r\n"));
}

void MainFormTest::powerButtonWritesNothingWithPosCtrl1() {
  Bar bar("POSCTRL=1\r\n");
  bar.form->show();
  QSignalSpy closed(bar.form.get(), &TMainForm::closed);
  bar.form->PowBitBtn->click();
  QCOMPARE(closed.count(), 1);
  QVERIFY(!bar.PosFileExists());
  // This bar has the same default settings under which the power button does save. Closing the
  // window by another way still writes nothing, so saving belongs to the button and not to the
  // close event.
  Bar closedOtherwise;
  closedOtherwise.form->show();
  closedOtherwise.form->close();
  QVERIFY(!closedOtherwise.PosFileExists());
}

void MainFormTest::failingPositionWriteKeepsTheWindowOpen() {
  Bar bar;
  // Changed after the start, so reading went well and only the later write meets a directory that
  // does not exist.
  bar.st.ProgramDir = bar.dir + "missing/";
  bar.form->show();
  QSignalSpy closed(bar.form.get(), &TMainForm::closed);
  // The answerer must exist before the press, since the message box opens during the click.
  test::MessageBoxAnswerer boxes;
  bar.form->PowBitBtn->click();
  const QString error = boxes.Last();
  QVERIFY2(error.contains(QLatin1String("LYRAN95.POS")), qPrintable(error));
  // The failed save stops the closing: no closed signal goes out and the window stays, so the user
  // can press again once the cause is gone.
  QCOMPARE(closed.count(), 0);
  QVERIFY(bar.form->isVisible());
}

// A position file the start could not read stays as it is; since no second press could
// change that, the box says why and the program still ends.
void MainFormTest::anUnreadPositionFileIsKeptAndThePowerButtonStillEnds() {
  // A directory under the file's name exists but cannot be read as a file. It is made through
  // `prepare` because it must be there before FormCreate looks for the saved place.
  Bar bar("", "", [](const std::string& dir) { QVERIFY(QDir().mkdir(QString::fromStdString(dir + "LYRAN95.POS"))); });
  bar.form->show();
  bar.form->move(100, 50);
  QSignalSpy closed(bar.form.get(), &TMainForm::closed);
  test::MessageBoxAnswerer boxes;
  bar.form->PowBitBtn->click();
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("位置情報ファイル「%1LYRAN95.POS」は読み込めなかったので、書き込みません: ディレクトリです")
                                        .arg(QString::fromStdString(bar.dir))});
  QCOMPARE(closed.count(), 1);
  QVERIFY(QFileInfo(QString::fromStdString(bar.dir + "LYRAN95.POS")).isDir());
}

void MainFormTest::titleBarToggleKeepsTheBarAndReplays() {
  Bar bar;
  bar.form->show();
  StartPlaying(bar.device);
  auto plays = [&] { return std::count(bar.device.log.begin(), bar.device.log.end(), "Play"); };
  bar.form->BarBitBtn->click();
  QVERIFY(!(bar.form->windowFlags() & Qt::FramelessWindowHint));
  // Qt hides a widget when its window flags change, so the toggle has to show the window again.
  // The size compared next is that of the client area, without the frame, and must not change.
  QVERIFY(bar.form->isVisible());
  QCOMPARE(bar.form->size(), QSize(321, 75));
  // One "Play" came from StartPlaying and the second from the toggle, which restarts a playing
  // song. After Stop the count stays at 2: a toggle must not start a stopped device.
  QCOMPARE(plays(), 2);
  bar.device.Stop();
  bar.form->BarBitBtn->click();
  QVERIFY(bar.form->windowFlags() & Qt::FramelessWindowHint);
  QCOMPARE(bar.form->size(), QSize(321, 75));
  QCOMPARE(plays(), 2);
}

void MainFormTest::minimiseWithIconActTakesATitleBarUntilRestored() {
  Bar plain;
  plain.form->show();
  plain.form->IcoBitBtn->click();
  QVERIFY(plain.form->isMinimized());
  QVERIFY(plain.form->windowFlags() & Qt::FramelessWindowHint);

  Bar win95("ICONACT=1\r\n");
  win95.form->show();
  StartPlaying(win95.device);
  win95.form->IcoBitBtn->click();
  QVERIFY(win95.form->isMinimized());
  QVERIFY(win95.form->HasTitleBar());
  // Taking the title bar replays the song just as the toggle does, so the count goes from 1 to 2.
  QCOMPARE(std::count(win95.device.log.begin(), win95.device.log.end(), "Play"), 2);
  win95.form->showNormal();
  // Waits, because the title bar may be dropped in a later event and not within showNormal()
  // itself.
  QTRY_VERIFY(!win95.form->HasTitleBar());
  QVERIFY(win95.form->windowFlags() & Qt::FramelessWindowHint);
  QVERIFY(win95.form->isVisible());
}

// Through the window, as the window system delivers them: moves and the release go to
// the window that follows the mouse, wherever the pointer is.
void MainFormTest::dragFollowsTheMouseWithoutAWindowManager() {
  Bar bar;
  bar.form->show();
  bar.form->move(100, 100);
  QVERIFY(QTest::qWaitForWindowExposed(bar.form.get()));
  QWindow* window = bar.form->windowHandle();
  // Row 33 of Panel3 lies below Panel5, which covers 25 rows from 6, so the press lands on the
  // bare panel. The point is mapped to the form because the events are sent to its window.
  const QPoint grip = bar.Get("Panel3")->mapTo(bar.form.get(), QPoint(120, 33));
  QTest::mousePress(window, Qt::LeftButton, {}, grip);
  QTest::mouseMove(window, grip + QPoint(30, 20));
  // Positions are relative to the window. Once the bar has followed the mouse by (30, 20), the
  // pointer is over the grip point again, so the release is sent there and not at the shifted
  // point.
  QTest::mouseRelease(window, Qt::LeftButton, {}, grip);
  QCOMPARE(bar.form->pos(), QPoint(130, 120));
  // A right press, and moves after the release, leave the bar where it is.
  QTest::mouseMove(window, grip + QPoint(10, 5));
  QTest::mousePress(window, Qt::RightButton, {}, grip);
  QTest::mouseMove(window, grip + QPoint(20, 10));
  QTest::mouseRelease(window, Qt::RightButton, {}, grip + QPoint(20, 10));
  QCOMPARE(bar.form->pos(), QPoint(130, 120));
  // The display panel is no handle.
  const QPoint display = bar.Display()->mapTo(bar.form.get(), QPoint(20, 5));
  QTest::mousePress(window, Qt::LeftButton, {}, display);
  QTest::mouseMove(window, display + QPoint(30, 20));
  QTest::mouseRelease(window, Qt::LeftButton, {}, display + QPoint(30, 20));
  QCOMPARE(bar.form->pos(), QPoint(130, 120));
}

void MainFormTest::savedPlaceFromThePositionFile() {
  Bar saved("", "MANHPOS=100\r\nMANVPOS=50\r\n");
  QCOMPARE(saved.form->pos(), QPoint(100, 50));
  QCOMPARE(saved.st.positions.MANHPOS, 100);
  // With POSCTRL=1 and FIXDPOS=0 the place comes from ADJUSTH and ADJUSTV, and the saved 100 and
  // 50 are passed over although the file holds them.
  Bar fixed("POSCTRL=1\r\nFIXDPOS=0\r\nADJUSTH=7\r\nADJUSTV=9\r\n", "MANHPOS=100\r\nMANVPOS=50\r\n");
  QCOMPARE(fixed.form->pos(), QPoint(7, 9));
}

void MainFormTest::tooltipsShowBesideTheCursor() {
  Bar bar("RNDMODE=0\r\n");
  bar.form->show();
  QVERIFY(QTest::qWaitForWindowExposed(bar.form.get()));
  QWidget* stop = bar.Get("StopBitBtn");
  const QPoint cursor = stop->mapToGlobal(QPoint(5, 5));
  // The real cursor has to be moved as well, since the tip's place is compared with QCursor::pos()
  // and not with the event's position. Sending the help event directly avoids waiting for the
  // hover delay.
  QCursor::setPos(cursor);
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), cursor);
  QApplication::sendEvent(stop, &help);
  QWidget* tip = nullptr;
  QTRY_VERIFY((tip = [] {
                 // Qt's tooltip label is a private class, so it can be found only by its class
                 // name among the top-level widgets.
                 for (QWidget* w : QApplication::topLevelWidgets())
                   if (w->isVisible() && w->inherits("QTipLabel")) return w;
                 return static_cast<QWidget*>(nullptr);
               }()) != nullptr);
  QCOMPARE(QToolTip::text(), QStringLiteral("ストップにする"));
  QCOMPARE(tip->pos(), QCursor::pos() + QPoint(20, 20));
  // The tooltip is shared by the whole application, so it is put away before the next test.
  QToolTip::hideText();
}

// Activating the bar leaves the focus on no button, so Space or Enter press nothing.
void MainFormTest::pictureButtonsTakeNoKeyboardFocus() {
  Bar bar;
  bar.form->show();
  bar.form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(bar.form.get()));
  const auto buttons = bar.form->findChildren<PictureButton*>();
  QCOMPARE(buttons.size(), 9);
  for (PictureButton* b : buttons) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
  QTest::keyClick(bar.form.get(), Qt::Key_Space);
  QTest::keyClick(bar.form.get(), Qt::Key_Return);
  // Had PowBitBtn taken either key, the window would have closed.
  QVERIFY(bar.form->isVisible());
}

void MainFormTest::accessibilityPressActsAsAClick() {
  Bar bar("PLAYMOD=0\r\nRNDMODE=0\r\n");
  // These presses run the real actions, closing by PowBitBtn among them. The Bar owns the form, so
  // it outlives its own closing and the remaining controls can still be pressed.
  for (PictureButton* b : bar.form->findChildren<PictureButton*>()) {
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QVERIFY2(PressByAccessibility(b), qPrintable(b->objectName()));
    QTRY_COMPARE(clicked.count(), 1);
  }
  for (PictureBox* picture : {bar.form->VolImage, bar.form->RefDownImage, bar.form->DownImage, bar.form->UpImage,
                              bar.form->RefUpImage}) {
    // A picture box is no QAbstractButton; its clicks are reported by the ControlEvents object
    // that belongs to it.
    QSignalSpy clicked(ControlEvents::Of(picture), &ControlEvents::clicked);
    QVERIFY2(PressByAccessibility(picture), qPrintable(picture->objectName()));
    QCOMPARE(clicked.count(), 1);
  }
  QSignalSpy listWindow(bar.form.get(), &TMainForm::playListWindowRequested);
  QVERIFY(PressByAccessibility(bar.form->DispPanel));
  QCOMPARE(listWindow.count(), 1);
  // From here the effect is checked and not just the signal: mode and order both go from 0 to 1,
  // as with a left click.
  QVERIFY(PressByAccessibility(bar.form->InfoLabel));
  QCOMPARE(bar.Letter(), QStringLiteral("1"));
  QVERIFY(PressByAccessibility(bar.form->ModeImage));
  QCOMPARE(bar.st.settings.RNDMODE, 1);
  // A drag handle is no button.
  QVERIFY(!PressByAccessibility(bar.form->Panel3));
}

// Play connected as the program connects it, pressed by the accessibility tools.
void MainFormTest::accessibilityPressOnPlayStartsTheRun() {
  Bar bar("PLAYMOD=0\r\nSENDRST=0\r\nINTLOCK=0\r\n");
  // The song and the list are written after the Bar is made, because their paths need its
  // directory. That is early enough, as the list is needed only when Play is pressed.
  std::ofstream(bar.dir + "song.mid", std::ios::binary) << test::Header(0, 1, 96);
  std::ofstream(bar.dir + "LYRAN.DT0", std::ios::binary) << "Song\t" + bar.dir + "song.mid\t+0\t1\r\n";
  test::FakeWorld world;
  // State, device and window are the Bar's own, and the rest are fakes from `world`. The checks
  // below must therefore look at bar.device and not at the device in `world`.
  PlayerContext ctx{bar.st, bar.device, world.volume, *bar.form, world.view, world.messages, world.random,
                    world.clock, world.directories, world.artists, world.artistLists, world.openTimer,
                    world.introTimer};
  VolumeControl volume(ctx);
  SongStarter starter(ctx, volume, "");
  Transport transport(ctx, starter);
  ConnectGuarded(bar.form->PlayBitBtn, &QAbstractButton::clicked, bar.form.get(),
                 [&] { transport.PlayBitBtnClick(); });
  QVERIFY(PressByAccessibility(bar.form->PlayBitBtn));
  QTRY_COMPARE(bar.device.Mode(), DeviceMode::Playing);
  QCOMPARE(bar.device.openFile, bar.dir + "song.mid");
  // The picture shows that the transport reached the real window through the context, and not just
  // the device.
  QCOMPARE(bar.form->PlayBitBtn->Picture(), QStringLiteral("play_on"));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file included after it
// holds the code for the Q_OBJECT class declared in this source file.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
