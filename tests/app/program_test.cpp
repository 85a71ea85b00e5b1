// The real lyran95 on its own 640 x 480 X server (Xvfb, no window manager): where the
// bar stands for the settings and position files, the second start, the ways it ends,
// a copy that crashed or hangs, dragging the bar by its panel, and the setup dialog
// opened and saved while the bar plays.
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
#include <fstream>
#include <memory>

#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/qt_helpers.h"
#include "support/x_server.h"
#include "ui/open_dialog.h"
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
  QStringList sound;     // NAME=value of the sound: none unless a test plays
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

}  // namespace

class ProgramTest : public QObject {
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
  void setupDialogOpensWhileTheBarPlaysAndItsSaveReadsBack();

 private:
  QProcessEnvironment Environment(const Home& home) const;
  std::unique_ptr<QProcess> Start(const Home& home);
  QString WindowOf(const QProcess& p);
  QString WindowNamed(const QProcess& p, const QString& name);
  void Click(const QPoint& at);
  QString Run(const QStringList& command);
  QRect Geometry(const QString& window);
  void EndWith(QProcess& p, int signal);

  lyran::test::XServer xserver_;
  QString display_;
};

void ProgramTest::initTestCase() {
  for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xdpyinfo"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      QSKIP("needs Xvfb, xdotool, xwininfo and xdpyinfo");
  }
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

std::unique_ptr<QProcess> ProgramTest::Start(const Home& home) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(Environment(home));
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(Executable(), {});
  p->waitForStarted();
  return p;
}

QString ProgramTest::Run(const QStringList& command) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  p.setProcessEnvironment(env);
  p.start(command.first(), command.mid(1));
  p.waitForFinished(5000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The bar's X window, once it is mapped.
QString ProgramTest::WindowOf(const QProcess& p) {
  const QStringList search = {"xdotool", "search", "--onlyvisible", "--pid", QString::number(p.processId()),
                              "--name", "^LYRAN95$"};
  QString window;
  for (int i = 0; i < 100 && window.isEmpty(); ++i) {
    window = Run(search).section(QLatin1Char('\n'), 0, 0);
    if (window.isEmpty()) QTest::qWait(50);
  }
  return window;
}

// A visible window of the program by its title, once it is mapped.
QString ProgramTest::WindowNamed(const QProcess& p, const QString& name) {
  const QStringList search = {"xdotool", "search", "--onlyvisible", "--pid", QString::number(p.processId()),
                              "--name", "."};
  for (int i = 0; i < 100; ++i) {
    for (const QString& id : Run(search).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (Run({"xdotool", "getwindowname", id}) == name) return id;
    }
    QTest::qWait(50);
  }
  return QString();
}

void ProgramTest::Click(const QPoint& at) {
  Run({"xdotool", "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QRect ProgramTest::Geometry(const QString& window) {
  const QString info = Run({"xwininfo", "-id", window});
  auto value = [&](const char* label) {
    QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
    return re.match(info).captured(1).toInt();
  };
  return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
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
  Run({"xdotool", "type", "--delay", "20", "/tmp/bgm"});
  Click(place.topLeft() + layout.Centre("Rnd2SpeedButton"));
  Click(place.topLeft() + layout.Centre("SaveBitBtn"));
  QTRY_VERIFY_WITH_TIMEOUT(home.Read(QStringLiteral("LYRAN95.INI")).contains("RNDMODE=2"), 5000);
  const QByteArray saved = home.Read(QStringLiteral("LYRAN95.INI"));
  QVERIFY2(saved.contains("EASYDIR=/tmp/bgm/\r\n") && saved.contains("POSCTRL=1\r\n"), saved.constData());
  QCOMPARE(saved.count('\n'), 39);
  Run({"xdotool", "key", "Return"});  // the message that the settings were saved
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
  Run({"xdotool", "key", "Return"});
  EndWith(*next, SIGTERM);
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
