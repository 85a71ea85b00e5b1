// The real lyran95 on its own 640 x 480 X server (Xvfb, no window manager): where the
// bar stands for the settings and position files, the second start, the ways it ends,
// a copy that crashed or hangs, dragging the bar by its panel, the setup dialog opened
// and saved while the bar plays, the remote bar in the bar's place, and single play with
// a converter.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <fstream>
#include <memory>

#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/qt_helpers.h"
#include "support/wav_reader.h"
#include "support/x_session.h"
#include "ui/open_dialog.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/sel_dir_dlg.h"
#include "ui/set_up_dlg.h"

namespace {

QString Executable() { return qEnvironmentVariable("LYRAN95_BUILD_DIR") + QStringLiteral("/lyran95"); }

// One program directory and one private runtime directory (so that a bar the developer
// runs does not count as the first copy).
struct Home {
  Home() {
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  void Write(const QString& name, const QByteArray& text) const {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QByteArray Read(const QString& name) const {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir;
  QTemporaryDir runtime;
  QString homeOverride;  // a LYRAN95_HOME other than dir
  QString cwd;           // where the program starts, when not the test's own directory
  QStringList sound;     // NAME=value of the sound: none unless a test plays
  std::function<void()> inChild;   // runs in the program's process before it starts
};

// Where a control of the setup dialog lies in the dialog's client area, from a dialog
// laid out in this process with the same fonts and style as the program's.
class SetupLayout {
 public:
  SetupLayout() : dlg_(w_.st, w_.volume, w_.main, w_.directories, open_) {
    dlg_.FormCreate();
    dlg_.SetUpBitBtnClick();
  }
  QPoint Centre(const char* name) const {
    QWidget* control = lyran::test::Find(&dlg_, name);
    return control->mapTo(&dlg_, control->rect().center());
  }
  QSize Size() const { return dlg_.size(); }

 private:
  lyran::test::FakeWorld w_;
  lyran::OpenDialog open_;
  lyran::TSetUpDlg dlg_;
};

// Where a button of the conversion target dialog lies in its client area.
class ConvertTargetLayout {
 public:
  ConvertTargetLayout() : selDir_(st_), dlg_(st_, selDir_) { dlg_.ShowListDirectories(); }
  QPoint Centre(const char* name) const {
    QWidget* control = lyran::test::Find(&dlg_, name);
    return control->mapTo(&dlg_, control->rect().center());
  }

 private:
  lyran::AppState st_;
  lyran::TSelDirDlg selDir_;
  lyran::TSelCnvDlg dlg_;
};

// Waits until the WAV has stopped growing: the song has ended.
void WaitForSilence(const QString& wav) {
  qint64 size = -1;
  for (int i = 0; i < 60 && QFileInfo(wav).size() != size; ++i) {
    size = QFileInfo(wav).size();
    QTest::qWait(500);
  }
}

}  // namespace

class ProgramTest : public QObject, public lyran::test::XSession {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void placement_data();
  void placement();
  void secondStartRaisesTheFirstAndEnds();
  void aCrashedOrHungFirstCopyDoesNoHarm();
  void sigintEndsWithZero();
  void dragMovesTheBarAndPowerSavesItsPlace();
  void remoteBarTakesTheBarsPlace();
  void remotePowerEndsTheProgram();
  void remoteBarFirstMadeAfterAStopShowsTheLastTitle();
  void setupDialogOpensWhileTheBarPlaysAndItsSaveReadsBack();
  void singlePlayPlaysAMidiFileAndConvertsASongFile();
  void aFileSizeLimitFailsTheWritesNotTheProgram();
  void whatAKilledSaveLeftGoesAtStart();
  void songsAfterTheFirstAreNamedInABox();

 private:
  QProcessEnvironment Environment(const Home& home) const;
  std::unique_ptr<QProcess> Start(const Home& home, const QStringList& arguments = {});
  QString MessageBoxOver(const QProcess& p, const QString& bar);
  void Click(const QPoint& at, int button = 1);
  void EndWith(QProcess& p, int signal);
};

void ProgramTest::initTestCase() {
  if (!HasTools({"Xvfb", "xdotool", "xwininfo", "xdpyinfo"})) QSKIP("needs Xvfb, xdotool, xwininfo and xdpyinfo");
  QVERIFY(QFile::exists(Executable()));
  QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
}

void ProgramTest::cleanupTestCase() { xserver_.Stop(); }

QProcessEnvironment ProgramTest::Environment(const Home& home) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("LYRAN95_HOME"), home.homeOverride.isEmpty() ? home.dir.path() : home.homeOverride);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtime.path());
  env.remove(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"));
  for (const QString& pair : home.sound) {
    env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
  }
  return env;
}

std::unique_ptr<QProcess> ProgramTest::Start(const Home& home, const QStringList& arguments) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(Environment(home));
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!home.cwd.isEmpty()) p->setWorkingDirectory(home.cwd);
  if (home.inChild) p->setChildProcessModifier(home.inChild);
  p->start(Executable(), arguments);
  p->waitForStarted();
  return p;
}

// The program's message boxes carry the bar's title; the box is the other window of that name.
QString ProgramTest::MessageBoxOver(const QProcess& p, const QString& bar) {
  for (int i = 0; i < 100; ++i) {
    for (const QString& id : VisibleWindows(p)) {
      if (id != bar && Run({"xdotool", "getwindowname", id}) == QLatin1String("LYRAN95")) return id;
    }
    QTest::qWait(50);
  }
  return QString();
}

void ProgramTest::Click(const QPoint& at, int button) {
  Run({"xdotool", "mousemove", QString::number(at.x()), QString::number(at.y()), "click",
       QString::number(button)});
}

void ProgramTest::EndWith(QProcess& p, int signal) {
  ::kill(static_cast<pid_t>(p.processId()), signal);
  QVERIFY(p.waitForFinished(5000));
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), 0);
}

void ProgramTest::placement_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<QByteArray>("pos");
  QTest::addColumn<bool>("missingHome");
  QTest::addColumn<QRect>("expected");
  const QByteArray corner = "POSCTRL=1\r\nFIXDPOS=8\r\nADJUSTH=10\r\nADJUSTV=20\r\n";
  QTest::newRow("fixed right bottom") << corner << QByteArray() << false << QRect(309, 385, 321, 75);
  QTest::newRow("deluxe") << corner + "DELUXED=1\r\n" << QByteArray() << false << QRect(280, 385, 350, 75);
  QTest::newRow("fixed centre") << QByteArray("POSCTRL=1\r\nFIXDPOS=4\r\nADJUSTH=10\r\n") << QByteArray() << false
                                << QRect(160, 203, 321, 75);
  QTest::newRow("no files") << QByteArray() << QByteArray() << false << QRect(160, 203, 321, 75);
  QTest::newRow("saved") << QByteArray() << QByteArray("MANHPOS=100\r\nMANVPOS=50\r\n") << false
                         << QRect(100, 50, 321, 75);
  QTest::newRow("saved off screen") << QByteArray() << QByteArray("MANHPOS=320\r\nMANVPOS=50\r\n") << false
                                    << QRect(159, 202, 321, 75);
  QTest::newRow("saved unusable") << QByteArray() << QByteArray("MANHPOS=abc\r\nMANVPOS=50\r\n") << false
                                  << QRect(160, 203, 321, 75);
  QTest::newRow("home missing") << QByteArray() << QByteArray() << true << QRect(160, 203, 321, 75);
}

// Each run also ends by SIGTERM with exit code 0 and leaves the files as they were.
void ProgramTest::placement() {
  QFETCH(QByteArray, ini);
  QFETCH(QByteArray, pos);
  QFETCH(bool, missingHome);
  QFETCH(QRect, expected);
  Home home;
  if (!ini.isEmpty()) home.Write(QStringLiteral("LYRAN95.INI"), ini);
  if (!pos.isEmpty()) home.Write(QStringLiteral("LYRAN95.POS"), pos);
  if (missingHome) home.homeOverride = home.dir.filePath(QStringLiteral("not/there"));
  auto bar = Start(home);
  const QString window = WindowOf(*bar);
  QVERIFY(!window.isEmpty());
  QCOMPARE(Geometry(window), expected);
  EndWith(*bar, SIGTERM);
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.POS")), pos);
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.INI")), ini);
}

void ProgramTest::secondStartRaisesTheFirstAndEnds() {
  Home home;
  auto first = Start(home);
  const QString window = WindowOf(*first);
  QVERIFY(!window.isEmpty());
  QElapsedTimer clock;
  clock.start();
  auto second = Start(home);
  QVERIFY(second->waitForFinished(2000));
  QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(second->exitCode(), 0);
  QCOMPARE(first->state(), QProcess::Running);
  // Without a window manager, activation gives the bar the input focus.
  QTRY_COMPARE(Run({"xdotool", "getwindowfocus"}), window);
  EndWith(*first, SIGTERM);
}

void ProgramTest::aCrashedOrHungFirstCopyDoesNoHarm() {
  Home home;
  auto crashed = Start(home);
  QVERIFY(!WindowOf(*crashed).isEmpty());
  crashed->kill();  // leaves its socket behind
  crashed->waitForFinished(3000);
  auto first = Start(home);
  QVERIFY2(!WindowOf(*first).isEmpty(), "a new first copy starts over the stale socket");
  ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
  QElapsedTimer clock;
  clock.start();
  auto second = Start(home);
  QVERIFY(second->waitForFinished(2000));
  QCOMPARE(second->exitCode(), 0);
  QVERIFY(clock.elapsed() < 2000);
  ::kill(static_cast<pid_t>(first->processId()), SIGCONT);
  EndWith(*first, SIGTERM);
}

void ProgramTest::sigintEndsWithZero() {
  Home home;
  auto bar = Start(home);
  QVERIFY(!WindowOf(*bar).isEmpty());
  EndWith(*bar, SIGINT);
  QVERIFY(!QFile::exists(home.dir.filePath(QStringLiteral("LYRAN95.POS"))));
}

// Panel3's free strip below the display, and the power button, in window coordinates of
// the Compact bar (Panel1 at 0 with its one-pixel border).
void ProgramTest::dragMovesTheBarAndPowerSavesItsPlace() {
  Home home;
  auto bar = Start(home);
  const QString window = WindowOf(*bar);
  QVERIFY(!window.isEmpty());
  const QRect before = Geometry(window);
  const QPoint grip = before.topLeft() + QPoint(1 + 44 + 120, 1 + 6 + 33);
  Run({"xdotool", "mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1", "sleep",
       "0.2", "mousemove", QString::number(grip.x() + 60), QString::number(grip.y() - 40), "sleep", "0.2",
       "mouseup", "1"});
  QTRY_COMPARE(Geometry(window).topLeft(), before.topLeft() + QPoint(60, -40));
  const QPoint power = before.topLeft() + QPoint(60, -40) + QPoint(1 + 9 + 3 + 12, 1 + 6 + 2 + 7);
  Run({"xdotool", "mousemove", QString::number(power.x()), QString::number(power.y()), "click", "1"});
  QVERIFY(bar->waitForFinished(5000));
  QCOMPARE(bar->exitCode(), 0);
  const QPoint place = before.topLeft() + QPoint(60, -40);
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.POS")),
           QStringLiteral("MANHPOS=%1\r\nMANVPOS=%2\r\nVIWHPOS=0\r\nVIWVPOS=0\r\nVIWSIZE=0\r\n")
               .arg(place.x())
               .arg(place.y())
               .toLatin1());
}

// A right press on the icon puts the strip where the bar stood; its Play starts the
// run; bare, it follows a drag of its handle; Exit brings the bar back where it stood.
void ProgramTest::remoteBarTakesTheBarsPlace() {
  Home home;
  const QString song = home.dir.filePath(QStringLiteral("song.mid"));
  home.Write(QStringLiteral("song.mid"), QByteArray::fromStdString(lyran::test::SimpleSong(69, 16, 480, 73)));
  home.Write(QStringLiteral("LYRAN.DT0"), "Song\t" + song.toUtf8() + "\t+0\t1\r\n");
  home.Write(QStringLiteral("LYRAN95.INI"), "PLAYMOD=0\r\nSENDRST=0\r\nINTLOCK=0\r\n");
  const QString wav = home.dir.filePath(QStringLiteral("out.wav"));
  home.sound = {"LYRAN95_AUDIO_DRIVER=file", "LYRAN95_AUDIO_FILE=" + wav,
                "LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"};
  auto program = Start(home);
  const QString bar = WindowOf(*program);
  QVERIFY(!bar.isEmpty());
  const QRect place = Geometry(bar);

  // IcoBitBtn in the Compact bar: Panel1's border, Panel2 at 0, Panel4 at 9,6, the icon at 3,18.
  Click(place.topLeft() + QPoint(1 + 9 + 3 + 12, 1 + 6 + 18 + 7), 3);
  QString strip;
  QTRY_VERIFY((strip = VisibleWindows(*program).value(0)) != bar && !strip.isEmpty());
  QCOMPARE(VisibleWindows(*program).size(), 1);  // the bar is hidden
  QCOMPARE(Geometry(strip), QRect(place.topLeft(), QSize(317, 19)));

  QVERIFY(!QFileInfo::exists(wav) || QFileInfo(wav).size() <= 44);
  Click(place.topLeft() + QPoint(110 + 12, 9));  // PlayBitBtn
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > 44 + 44100 * 4, 5000);  // a second of sound

  // Title bar off: without a window manager the strip keeps its place, the mouse at
  // its middle; then a drag of the handle, and back on to the kept place.
  const QPoint barButton = place.topLeft() + QPoint(295 + 11, 9);
  Click(barButton);
  QTRY_COMPARE(Geometry(VisibleWindows(*program).value(0)).topLeft(), place.topLeft());
  strip = VisibleWindows(*program).value(0);
  const QPoint handle = place.topLeft() + QPoint(22 + 11, 9);
  const QPoint to = handle + QPoint(60, 120);
  Run({"xdotool", "mousemove", QString::number(handle.x()), QString::number(handle.y()), "mousedown", "1", "sleep",
       "0.2", "mousemove", QString::number(handle.x() + 30), QString::number(handle.y() + 60), "sleep", "0.2",
       "mousemove", QString::number(to.x()), QString::number(to.y()), "sleep", "0.2", "mouseup", "1"});
  QTRY_COMPARE(Geometry(strip).topLeft(), to - QPoint(32, 10));
  Click(to - QPoint(32, 10) + QPoint(295 + 11, 9));
  QTRY_COMPARE(Geometry(VisibleWindows(*program).value(0)).topLeft(), place.topLeft());

  Click(place.topLeft() + QPoint(182 + 23, 9));  // ExitBitBtn
  QTRY_COMPARE(VisibleWindows(*program), QStringList{bar});
  QCOMPARE(Geometry(bar), place);

  EndWith(*program, SIGTERM);
  const lyran::test::WavData data = lyran::test::ReadWav(wav.toStdString());
  QVERIFY(data.valid);
  QVERIFY(!lyran::test::LoudSegments(data, 0.003, 0.15).empty());
}

// A second start while the strip stands in the bar's place leaves the bar hidden; the
// strip's power button ends the program as the bar's own does, saving the bar's place.
void ProgramTest::remotePowerEndsTheProgram() {
  Home home;
  home.Write(QStringLiteral("LYRAN95.POS"), "MANHPOS=100\r\nMANVPOS=50\r\n");
  auto program = Start(home);
  const QString bar = WindowOf(*program);
  QVERIFY(!bar.isEmpty());
  Click(QPoint(100, 50) + QPoint(1 + 9 + 3 + 12, 1 + 6 + 18 + 7), 3);
  QString strip;
  QTRY_VERIFY((strip = VisibleWindows(*program).value(0)) != bar && !strip.isEmpty());
  auto second = Start(home);
  QVERIFY(second->waitForFinished(2000));
  QTRY_COMPARE(Run({"xdotool", "getwindowfocus"}), strip);
  QCOMPARE(VisibleWindows(*program), QStringList{strip});

  Click(QPoint(100 + 11, 50 + 9));  // PowBitBtn
  QVERIFY(program->waitForFinished(5000));
  QCOMPARE(program->exitCode(), 0);
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.POS")),
           QByteArray("MANHPOS=100\r\nMANVPOS=50\r\nVIWHPOS=0\r\nVIWVPOS=0\r\nVIWSIZE=0\r\n"));
}

// Stop empties the bar's display but leaves the strip's caption alone: a strip opened
// for the first time after a Stop carries the title that played last.
void ProgramTest::remoteBarFirstMadeAfterAStopShowsTheLastTitle() {
  Home home;
  const QString song = home.dir.filePath(QStringLiteral("song.mid"));
  home.Write(QStringLiteral("song.mid"), QByteArray::fromStdString(lyran::test::SimpleSong(69, 16, 480, 73)));
  home.Write(QStringLiteral("LYRAN.DT0"), "Evening Bell\t" + song.toUtf8() + "\t+0\t1\r\n");
  home.Write(QStringLiteral("LYRAN95.INI"), "PLAYMOD=0\r\nATSTART=1\r\nSENDRST=0\r\nINTLOCK=0\r\n");
  const QString wav = home.dir.filePath(QStringLiteral("out.wav"));
  home.sound = {"LYRAN95_AUDIO_DRIVER=file", "LYRAN95_AUDIO_FILE=" + wav,
                "LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"};
  auto program = Start(home);
  const QString bar = WindowOf(*program);
  QVERIFY(!bar.isEmpty());
  const QPoint place = Geometry(bar).topLeft();
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > 44 + 44100 * 4, 15000);  // the auto start plays
  Click(place + QPoint(1 + 210 + 20, 1 + 40 + 9));                            // StopBitBtn
  WaitForSilence(wav);

  Click(place + QPoint(1 + 9 + 3 + 12, 1 + 6 + 18 + 7), 3);  // IcoBitBtn's right press
  QString strip;
  QTRY_VERIFY((strip = VisibleWindows(*program).value(0)) != bar && !strip.isEmpty());
  QCOMPARE(Run({"xdotool", "getwindowname", strip}), QStringLiteral("Evening Bell"));
  EndWith(*program, SIGTERM);
}

// The setup button opens the dialog at its designed size while the music goes on; fixed
// placement moves the bar; a new mode stops the music; what the save button writes, the
// next start reads back into a dialog whose save writes the same file.
void ProgramTest::setupDialogOpensWhileTheBarPlaysAndItsSaveReadsBack() {
  Home home;
  const QString wav = home.dir.filePath(QStringLiteral("out.wav"));
  home.sound = {"LYRAN95_AUDIO_DRIVER=file", "LYRAN95_AUDIO_FILE=" + wav,
                "LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"};
  const QString song = home.dir.filePath(QStringLiteral("song.mid"));
  std::ofstream(song.toStdString(), std::ios::binary) << lyran::test::SimpleSong(64, 16, 480, 73);
  home.Write(QStringLiteral("LYRAN.DT0"), "Song\t" + song.toUtf8() + "\t+0\t1\r\n");
  home.Write(QStringLiteral("LYRAN95.INI"),
             "PLAYMOD=0\r\nATSTART=1\r\nCYCMODE=1\r\nSENDRST=0\r\nFIXDPOS=8\r\nADJUSTH=10\r\nADJUSTV=20\r\n");
  home.Write(QStringLiteral("LYRAN95.POS"), "MANHPOS=100\r\nMANVPOS=50\r\n");
  const SetupLayout layout;
  QCOMPARE(layout.Size(), QSize(473, 429));
  const QString title = QStringLiteral("ＬＹＲＡＮ９５の設定");

  auto bar = Start(home);
  const QString window = WindowOf(*bar);
  QVERIFY(!window.isEmpty());
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > 100000, 15000);  // playing
  Click(Geometry(window).topLeft() + QPoint(1 + 256 + 26, 1 + 40 + 9));  // SetUpBitBtn
  const QString dialog = WindowNamed(*bar, title);
  QVERIFY(!dialog.isEmpty());
  const QRect place = Geometry(dialog);
  QCOMPARE(place.size(), QSize(473, 429));
  const qint64 before = QFileInfo(wav).size();
  QTest::qWait(1000);
  QVERIFY2(QFileInfo(wav).size() > before + 50000, "the music stopped while the dialog opened");

  // Fixed placement switched on moves the bar to its fixed place at once.
  QCOMPARE(Geometry(window).topLeft(), QPoint(100, 50));
  Click(place.topLeft() + layout.Centre("PosCheckBox"));
  QTRY_COMPARE(Geometry(window).topLeft(), QPoint(309, 385));

  Click(place.topLeft() + layout.Centre("EasyDirEdit"));
  SendKeys(dialog, {"type", "--delay", "20", "/tmp/bgm"});
  Click(place.topLeft() + layout.Centre("Rnd2SpeedButton"));
  Click(place.topLeft() + layout.Centre("SaveBitBtn"));
  QTRY_VERIFY_WITH_TIMEOUT(home.Read(QStringLiteral("LYRAN95.INI")).contains("RNDMODE=2"), 5000);
  const QByteArray saved = home.Read(QStringLiteral("LYRAN95.INI"));
  QVERIFY2(saved.contains("EASYDIR=/tmp/bgm/\r\n") && saved.contains("POSCTRL=1\r\n"), saved.constData());
  QCOMPARE(saved.count('\n'), 42);  // the 39 and the sound source page's three
  SendKeys(MessageBoxOver(*bar, window), {"key", "Return"});  // the message that the settings were saved
  // A new mode stops the song through the bar's stop button; the sound ends.
  Click(place.topLeft() + layout.Centre("ArtsRadioButton"));
  QTest::qWait(500);
  const qint64 stopped = QFileInfo(wav).size();
  QTest::qWait(1000);
  QCOMPARE(QFileInfo(wav).size(), stopped);
  EndWith(*bar, SIGTERM);
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.INI")), saved);

  // The next start reads the file; once it runs, the file goes, and the dialog's save
  // writes it again as it was.
  auto next = Start(home);
  const QString nextWindow = WindowOf(*next);
  QVERIFY(!nextWindow.isEmpty());
  QVERIFY(QFile::remove(home.dir.filePath(QStringLiteral("LYRAN95.INI"))));
  Click(Geometry(nextWindow).topLeft() + QPoint(1 + 256 + 26, 1 + 40 + 9));
  const QString nextDialog = WindowNamed(*next, title);
  QVERIFY(!nextDialog.isEmpty());
  Click(Geometry(nextDialog).topLeft() + layout.Centre("SaveBitBtn"));
  QTRY_VERIFY_WITH_TIMEOUT(!home.Read(QStringLiteral("LYRAN95.INI")).isEmpty(), 5000);
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.INI")), saved);
  SendKeys(MessageBoxOver(*next, nextWindow), {"key", "Return"});
  EndWith(*next, SIGTERM);
}

// A right press on the bar's setup button asks for a file; a MIDI file (its name in lower
// case) plays at once. The setup dialog's single play button hands a song file of another
// sequencer to the converter named by its template, a shell script in the program
// directory; the MIDI file it writes into the list 0 directory chosen in the conversion
// dialog plays when it has ended.
void ProgramTest::singlePlayPlaysAMidiFileAndConvertsASongFile() {
  Home home;
  const QString wav = home.dir.filePath(QStringLiteral("out.wav"));
  home.sound = {"LYRAN95_AUDIO_DRIVER=file", "LYRAN95_AUDIO_FILE=" + wav,
                "LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"};
  QDir(home.dir.path()).mkpath(QStringLiteral("songs"));
  QDir(home.dir.path()).mkpath(QStringLiteral("midi"));
  home.cwd = home.dir.filePath(QStringLiteral("songs"));   // where the file dialog opens
  const QString midi = home.dir.filePath(QStringLiteral("midi/"));
  std::ofstream((home.cwd + "/tune.mid").toStdString(), std::ios::binary) << lyran::test::SimpleSong(64, 4, 480, 73);
  std::ofstream((home.cwd + "/TUNE.RCP").toStdString(), std::ios::binary) << "RCP";
  home.Write(QStringLiteral("CVS.EXE"),
             "#!/bin/sh\n"
             "for a; do case \"$a\" in -O*) out=\"${a#-O}\";; esac; done\n"
             "name=\"${1##*/}\"\n"
             "cp -- \"$0.song\" \"$out${name%%.*}.MID\"\n");
  QFile::setPermissions(home.dir.filePath(QStringLiteral("CVS.EXE")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  home.Write(QStringLiteral("CVS.EXE.song"), QByteArray::fromStdString(lyran::test::SimpleSong(69, 4, 480, 73)));
  home.Write(QStringLiteral("LYRAN95.INI"), "SENDRST=0\r\nLST0DIR=" + midi.toUtf8() + "\r\n");
  const SetupLayout setup;
  const ConvertTargetLayout target;

  auto bar = Start(home);
  const QString window = WindowOf(*bar);
  QVERIFY(!window.isEmpty());
  const QPoint setUpButton = Geometry(window).topLeft() + QPoint(1 + 256 + 26, 1 + 40 + 9);
  Run({"xdotool", "mousemove", QString::number(setUpButton.x()), QString::number(setUpButton.y()), "click", "3"});
  const QString title = QStringLiteral("ＭＩＤＩファイルを選択してください");
  QString files = WindowNamed(*bar, title);
  QVERIFY2(!files.isEmpty(), "no file dialog after the right press");
  SendKeys(files, {"type", "--delay", "20", "tune.mid"});
  SendKeys(files, {"key", "Return"});
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > 44 + 44100 * 4, 15000);
  WaitForSilence(wav);   // single play ends with its song
  const qint64 played = QFileInfo(wav).size();

  Click(setUpButton);
  const QString dialog = WindowNamed(*bar, QStringLiteral("ＬＹＲＡＮ９５の設定"));
  QVERIFY(!dialog.isEmpty());
  Click(Geometry(dialog).topLeft() + setup.Centre("SingleBitBtn"));
  files = WindowNamed(*bar, title);
  QVERIFY2(!files.isEmpty(), "no file dialog from the single play button");
  SendKeys(files, {"type", "--delay", "20", "TUNE.RCP"});
  SendKeys(files, {"key", "Return"});
  const QString choice = WindowNamed(*bar, QStringLiteral("コンバート先ディレクトリの指定"));
  QVERIFY2(!choice.isEmpty(), "no conversion dialog");
  QCOMPARE(QFileInfo(wav).size(), played);
  Click(Geometry(choice).topLeft() + target.Centre("List0BitBtn"));
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(midi + "TUNE.MID"), 5000);
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > played + 44100 * 4, 10000);   // the converted song
  EndWith(*bar, SIGTERM);
}

// Under a file size limit (ulimit -f) that the WAV's first block and the position file
// pass: the sound stops going into the file while the program runs on, and the power
// button's save fails with its error box, the old position file whole.
void ProgramTest::aFileSizeLimitFailsTheWritesNotTheProgram() {
  Home home;
  const QString wav = home.dir.filePath(QStringLiteral("out.wav"));
  home.sound = {"LYRAN95_AUDIO_DRIVER=file", "LYRAN95_AUDIO_FILE=" + wav,
                "LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"};
  const QString song = home.dir.filePath(QStringLiteral("song.mid"));
  home.Write(QStringLiteral("song.mid"), QByteArray::fromStdString(lyran::test::SimpleSong(64, 16, 480, 73)));
  home.Write(QStringLiteral("LYRAN.DT0"), "Song\t" + song.toUtf8() + "\t+0\t1\r\n");
  home.Write(QStringLiteral("LYRAN95.INI"), "PLAYMOD=0\r\nATSTART=1\r\nSENDRST=0\r\nINTLOCK=0\r\n");
  const QByteArray pos = "MANHPOS=100\r\nMANVPOS=50\r\n";
  home.Write(QStringLiteral("LYRAN95.POS"), pos);
  home.inChild = [] {
    ::signal(SIGXFSZ, SIG_DFL);   // as a shell leaves it
    rlimit size{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = 50;
    ::setrlimit(RLIMIT_FSIZE, &size);
  };
  auto program = Start(home);
  const QString bar = WindowOf(*program);
  QVERIFY(!bar.isEmpty());
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() >= 44, 15000);   // the auto start has played
  QTest::qWait(1500);
  QVERIFY2(program->state() == QProcess::Running,
           qPrintable(QStringLiteral("ended with %1, signal %2").arg(program->exitCode()).arg(program->exitStatus())));
  QVERIFY(QFileInfo(wav).size() <= 50);

  const QPoint power = QPoint(100, 50) + QPoint(1 + 9 + 3 + 12, 1 + 6 + 2 + 7);
  Run({"xdotool", "mousemove", QString::number(power.x()), QString::number(power.y()), "sleep", "0.3", "click", "1"});
  const QString box = MessageBoxOver(*program, bar);
  QVERIFY2(!box.isEmpty(), "no error box for the failed save");
  QCOMPARE(program->state(), QProcess::Running);
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.POS")), pos);
  QVERIFY(!QFile::exists(home.dir.filePath(QStringLiteral("LYRAN95.POS.new~"))));
  SendKeys(box, {"key", "Return"});
  EndWith(*program, SIGTERM);
}

// The new files that saves ended by a kill left go at start where their files are there;
// one whose file is not there may be the only copy and stays.
void ProgramTest::whatAKilledSaveLeftGoesAtStart() {
  Home home;
  home.Write(QStringLiteral("LYRAN95.INI"), "SENDRST=0\r\n");
  home.Write(QStringLiteral("LYRAN95.INI.new~"), "SENDRST=");
  home.Write(QStringLiteral("LYRAN.DT0"), "Song\tsong.mid\t+0\t1\r\n");
  home.Write(QStringLiteral("LYRAN.DT0.new~"), "Song\tso");
  home.Write(QStringLiteral("LYRAN95.POS.new~"), "MANHPOS=100\r\n");
  auto program = Start(home);
  QVERIFY(!WindowOf(*program).isEmpty());
  QVERIFY(!QFile::exists(home.dir.filePath(QStringLiteral("LYRAN95.INI.new~"))));
  QVERIFY(!QFile::exists(home.dir.filePath(QStringLiteral("LYRAN.DT0.new~"))));
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.POS.new~")), QByteArray("MANHPOS=100\r\n"));
  QCOMPARE(home.Read(QStringLiteral("LYRAN95.INI")), QByteArray("SENDRST=0\r\n"));
  EndWith(*program, SIGTERM);
}

// Opened from a file manager with two songs: the first plays, and a box (not only a
// line on stderr, which nobody sees there) says the second does not; a second start with
// two songs hands the first to the running bar and says the same in a box of its own.
void ProgramTest::songsAfterTheFirstAreNamedInABox() {
  Home home;
  const QString wav = home.dir.filePath(QStringLiteral("out.wav"));
  home.sound = {"LYRAN95_AUDIO_DRIVER=file", "LYRAN95_AUDIO_FILE=" + wav,
                "LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"};
  home.Write(QStringLiteral("LYRAN95.INI"), "SENDRST=0\r\n");
  const QStringList songs{home.dir.filePath(QStringLiteral("a.mid")), home.dir.filePath(QStringLiteral("b.mid"))};
  for (const QString& song : songs)
    std::ofstream(song.toStdString(), std::ios::binary) << lyran::test::SimpleSong(64, 4, 480, 73);

  auto bar = Start(home, songs);
  const QString window = WindowOf(*bar);
  QVERIFY(!window.isEmpty());
  const QString box = MessageBoxOver(*bar, window);
  QVERIFY2(!box.isEmpty(), "no box names the song that does not play");
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > 44 + 44100 * 4, 15000);  // the first plays meanwhile
  SendKeys(box, {"key", "Return"});
  QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(*bar).contains(box), 5000);

  auto second = Start(home, songs);
  const QString secondBox = MessageBoxOver(*second, window);
  QVERIFY2(!secondBox.isEmpty(), "the second start names the song that does not play");
  QCOMPARE(second->state(), QProcess::Running);
  // The first copy raises its bar meanwhile, which may take the focus from the box: the
  // box is given the focus again until its OK has been pressed.
  QElapsedTimer clock;
  clock.start();
  while (second->state() != QProcess::NotRunning && clock.elapsed() < 15000) {
    Run({"xdotool", "windowfocus", "--sync", secondBox, "key", "Return"});
    second->waitForFinished(500);
  }
  QCOMPARE(second->state(), QProcess::NotRunning);
  QCOMPARE(second->exitCode(), 0);
  EndWith(*bar, SIGTERM);
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
