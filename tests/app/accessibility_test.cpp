// The real lyran95 read by a screen reader as the desktop's accessibility service (AT-SPI)
// carries it: on a session bus of its own, its accessibility bus and a reader (pyatspi)
// that reads every row of what gets the focus, the directory chooser is browsed with the
// keyboard, and the program says nothing on stderr. Without dbus-run-session, the
// accessibility bus, pyatspi, Xvfb, xdotool or playerctl the test is skipped (exit code 77).
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "support/x_session.h"

namespace {

constexpr int kSkip = 77;
constexpr const char* kPrivateBus = "LYRAN95_ACCESSIBILITY_TEST_BUS";
const QString kPython = QStringLiteral("/usr/bin/python3");

// Reads the rows of each object that takes the focus or changes its children, as a
// screen reader does, until it is ended; then says how many it read.
constexpr const char* kReader = R"(
import signal, sys
import pyatspi
from gi.repository import GLib
read = [0]
def on_event(event):
    try:
        for acc in (event.source, event.source.parent):
            if acc is None:
                continue
            for i in range(min(acc.childCount, 600)):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    child.name
                    read[0] += 1
    except Exception:
        pass
pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:children-changed",
                                       "object:active-descendant-changed", "object:selection-changed", "focus:")
def stop(*args):
    pyatspi.Registry.stop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
print("ready", flush=True)
pyatspi.Registry.start()
print(read[0], flush=True)
)";

QString Executable() { return qEnvironmentVariable("LYRAN95_BUILD_DIR") + QStringLiteral("/lyran95"); }

}  // namespace

class AccessibilityTest : public QObject, public lyran::test::XSession {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void browsingTheDirectoryTreeUnderAScreenReaderPrintsNothing();

 private:
  QString WindowNamed(const QString& name);
};

void AccessibilityTest::initTestCase() {
  QVERIFY(QFile::exists(Executable()));
  QVERIFY2(xserver_.Start(QStringLiteral("800x600x24")), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
}

void AccessibilityTest::cleanupTestCase() { xserver_.Stop(); }

QString AccessibilityTest::WindowNamed(const QString& name) {
  for (int i = 0; i < 200; ++i) {
    for (const QString& id : Run({"xdotool", "search", "--onlyvisible", "--name", "."}).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (Run({"xdotool", "getwindowname", id}) == name) return id;
    }
    QTest::qWait(50);
  }
  return QString();
}

void AccessibilityTest::browsingTheDirectoryTreeUnderAScreenReaderPrintsNothing() {
  QTemporaryDir home;
  QTemporaryDir runtime;
  QVERIFY(home.isValid() && runtime.isValid());
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  for (int i = 0; i < 30; ++i) QVERIFY(QDir(home.path()).mkpath(QStringLiteral("music/D%1/Sub").arg(i)));
  // EASY mode without a folder: Play asks for one in the directory chooser.
  QFile ini(home.filePath(QStringLiteral("LYRAN95.INI")));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write("PLAYMOD=5\r\nEASYDIR=\r\n");
  ini.close();

  QProcess reader;
  QProcessEnvironment readerEnv = QProcessEnvironment::systemEnvironment();
  readerEnv.insert(QStringLiteral("DISPLAY"), display_);
  reader.setProcessEnvironment(readerEnv);
  reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  reader.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(kReader)});
  QVERIFY(reader.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(reader.canReadLine(), 20000);
  QCOMPARE(reader.readLine().trimmed(), QByteArray("ready"));

  QProcess bar;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("LYRAN95_HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  env.insert(QStringLiteral("LYRAN95_AUDIO_DRIVER"), QStringLiteral("file"));
  env.insert(QStringLiteral("LYRAN95_AUDIO_FILE"), home.filePath(QStringLiteral("out.wav")));
  env.remove(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"));
  bar.setProcessEnvironment(env);
  bar.start(Executable(), {});
  QVERIFY(bar.waitForStarted());
  QVERIFY(!WindowNamed(QStringLiteral("LYRAN95")).isEmpty());
  QTRY_VERIFY_WITH_TIMEOUT(Run({"playerctl", "-l"}).contains(QLatin1String("lyran95")), 10000);
  Run({"playerctl", "-p", "lyran95", "play"});
  const QString chooser = WindowNamed(QStringLiteral("ディレクトリの選択"));
  QVERIFY2(!chooser.isEmpty(), "Play in EASY mode without a folder opens the directory chooser");
  QTRY_COMPARE_WITH_TIMEOUT(Run({"xdotool", "getwindowfocus"}), chooser, 10000);
  // Down the home directory's folders, opening each, then back up, closing them.
  for (int i = 0; i < 20; ++i) {
    Run({"xdotool", "key", "Down", "sleep", "0.1", "key", "Right", "sleep", "0.1"});
  }
  for (int i = 0; i < 15; ++i) {
    Run({"xdotool", "key", "Up", "sleep", "0.1", "key", "Left", "sleep", "0.1"});
  }
  QTest::qWait(1000);
  Run({"xdotool", "key", "Escape"});

  ::kill(static_cast<pid_t>(reader.processId()), SIGTERM);
  QVERIFY(reader.waitForFinished(10000));
  const int rowsRead = reader.readAll().trimmed().toInt();
  bar.terminate();
  QVERIFY(bar.waitForFinished(10000));
  const QString printed = QString::fromUtf8(bar.readAllStandardError());
  QVERIFY2(rowsRead > 0, "the reader read the windows");
  QVERIFY2(!printed.contains(QLatin1String("QAccessible")), qPrintable(printed.left(2000)));
}

// The test runs inside a session bus of its own: without one it starts itself again
// under dbus-run-session.
int main(int argc, char** argv) {
  if (qEnvironmentVariable(kPrivateBus) != QLatin1String("1")) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()) {
      std::puts("SKIP: needs dbus-run-session");
      return kSkip;
    }
    ::setenv(kPrivateBus, "1", 1);
    // The accessibility bus puts its socket in the runtime directory (else in ~/.cache):
    // one of its own, so that test runs side by side never meet at one socket.
    char runtime[] = "/tmp/lyran95-a11y-XXXXXX";
    if (::mkdtemp(runtime)) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("dbus-run-session", args.data());
    std::perror("dbus-run-session");
    return kSkip;
  }
  QCoreApplication app(argc, argv);
  for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool", "playerctl"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      std::printf("SKIP: needs %s\n", tool);
      return kSkip;
    }
  }
  if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0) {
    std::puts("SKIP: needs python3-pyatspi");
    return kSkip;
  }
  // The accessibility bus is started on demand; Qt looks for it once, when it starts.
  QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                     QDBusConnection::sessionBus());
  const QDBusReply<QString> address = bus.call(QStringLiteral("GetAddress"));
  if (!address.isValid()) {
    std::puts("SKIP: needs the accessibility bus (at-spi2-core)");
    return kSkip;
  }
  AccessibilityTest test;
  const int status = QTest::qExec(&test, argc, argv);
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(QLatin1String("/tmp/lyran95-a11y-"))) QDir(runtime).removeRecursively();
  return status;
}

#include "accessibility_test.moc"
