// --help and --version of the real program: they print and end with status 0 without a
// display, and a copy of the bar that runs on its own X server (Xvfb) is left alone: a
// song named beside them is not handed over. A later start without them hands its song
// over, as it always did, so the check above would see a hand-over.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "support/midi_file.h"
#include "support/x_server.h"

namespace {

// main returns this when a tool is missing, so whatever runs the test has to treat 77 as skipped
// rather than failed.
constexpr int kSkip = 77;
constexpr int kFirstSongMs = 20000;

// With LYRAN95_BUILD_DIR unset the path becomes "/lyran95", and the first waitForStarted() is
// where that shows.
QString Executable() { return qEnvironmentVariable("LYRAN95_BUILD_DIR") + QStringLiteral("/lyran95"); }

// QFileInfo reports 0 for a file that does not exist, so an upper bound on the size also holds
// before any WAV has been written.
qint64 FileSize(const QString& path) { return QFileInfo(path).size(); }

}  // namespace

class PrintAndEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
    // Owner-only access (0700) is what the XDG rules demand of a runtime directory.
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  void cleanupTestCase() { xserver_.Stop(); }
  void helpAndVersionPrintWithoutTouchingTheRunningBar();

 private:
  // The bar and the later hand-over both start with this environment; the private runtime
  // directory they share keeps a bar the developer runs out of the test.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xserver_.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("LYRAN95_HOME"), home_.path());
    env.insert(QStringLiteral("LYRAN95_AUDIO_DRIVER"), QStringLiteral("file"));
    env.insert(QStringLiteral("LYRAN95_AUDIO_FILE"), home_.filePath(QStringLiteral("out.wav")));
    env.insert(QStringLiteral("LYRAN95_SOUNDFONT"), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
    env.remove(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
  }
  // xdotool prints one window id per match, so empty output means not shown. A search that fails
  // or takes over five seconds counts as not shown too, which suits the polling caller.
  bool BarShown(const QProcess& bar) {
    QProcess search;
    QProcessEnvironment env = Environment();
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(bar.processId()),
                                             "--name", "^LYRAN95$"});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
  }

  lyran::test::XServer xserver_;
  QTemporaryDir runtime_;
  QTemporaryDir home_;
};

void PrintAndEndTest::helpAndVersionPrintWithoutTouchingTheRunningBar() {
  const QString song = home_.filePath(QStringLiteral("tune.mid"));
  {
    // The block closes the file, which flushes the song before another process can read it.
    QFile f(song);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(lyran::test::SimpleSong(64, 16, 480, 73)));
  }
  // A failed check returns from the function at once; the destructor of QProcess then kills the
  // bar.
  QProcess bar;
  bar.setProcessEnvironment(Environment());
  bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  bar.start(Executable(), {});
  QVERIFY(bar.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(BarShown(bar), 10000);

  // The song stands once after the option and once before it, so the option has to win in either
  // order.
  struct Case {
    QStringList arguments;
    QByteArray firstLine;
  } cases[] = {
      {{"--version"}, "LYRAN95 " LYRAN95_VERSION},
      {{"-V", song}, "LYRAN95 " LYRAN95_VERSION},
      {{"--help"}, "使い方: lyran95 [ディレクトリ0] [ディレクトリ1] [MIDIファイル]"},
      {{song, "-h"}, "使い方: lyran95 [ディレクトリ0] [ディレクトリ1] [MIDIファイル]"},
  };
  for (const Case& c : cases) {
    // No display at all: had Qt started, it would have failed on xcb without one.
    QProcessEnvironment env = Environment();
    env.remove(QStringLiteral("DISPLAY"));
    QProcess printing;
    printing.setProcessEnvironment(env);
    printing.start(Executable(), c.arguments);
    QVERIFY(printing.waitForFinished(5000));
    const QByteArray out = printing.readAllStandardOutput();
    QCOMPARE(printing.exitStatus(), QProcess::NormalExit);
    QCOMPARE(printing.exitCode(), 0);
    // split() gives one element even for empty output, so front() is valid and the comparison
    // fails instead.
    QCOMPARE(out.split('\n').front(), c.firstLine);
    QCOMPARE(printing.readAllStandardError(), QByteArray());
  }
  // Output that cannot be written (a full disk) ends with status 1.
  for (const char* option : {"--version", "--help"}) {
    QProcess full;
    // Each write to /dev/full fails with "no space left".
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(Executable(), {QString::fromLatin1(option)});
    QVERIFY(full.waitForFinished(5000));
    QCOMPARE(full.exitStatus(), QProcess::NormalExit);
    QCOMPARE(full.exitCode(), 1);
  }
  // A song handed over by mistake needs time to become sound; without this wait the size check
  // could pass too early.
  QTest::qWait(1500);
  QCOMPARE(bar.state(), QProcess::Running);
  QVERIFY(BarShown(bar));
  // 44 bytes of WAV header plus one second of 16-bit stereo at 44100 Hz: 44 + 176400 = 176444
  // bytes.
  QVERIFY2(FileSize(home_.filePath(QStringLiteral("out.wav"))) < 44 + 44100 * 4,
           "the running bar played a song named beside --help or --version");

  QProcess handOver;
  handOver.setProcessEnvironment(Environment());
  handOver.start(Executable(), {song});
  QVERIFY(handOver.waitForFinished(10000));
  QCOMPARE(handOver.exitCode(), 0);
  // The same threshold from the other side: passing it shows that a hand-over does reach this WAV.
  QTRY_VERIFY_WITH_TIMEOUT(FileSize(home_.filePath(QStringLiteral("out.wav"))) > 44 + 44100 * 4, kFirstSongMs);
  bar.terminate();
  QVERIFY(bar.waitForFinished(5000));
}

int main(int argc, char** argv) {
  // QProcess and qWait need an application object; the core one does without a display.
  QCoreApplication app(argc, argv);
  for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      std::printf("SKIP: needs %s\n", tool);
      return kSkip;
    }
  }
  PrintAndEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "print_and_end_test.moc"
