// The real lyran95 under a window manager (openbox) on its own 640 x 480 X server: the
// windows that the window manager frames stand where the placement rules put their
// frames, from the first time they show. Skips where openbox or the X tools are missing.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/x_session.h"

namespace {

QString Executable() { return qEnvironmentVariable("LYRAN95_BUILD_DIR") + QStringLiteral("/lyran95"); }

// Where the volume strip of the bar lies in the bar's client area (Compact body), and
// the volume window's CLOSE button in its own.
constexpr QPoint kVolumeStrip{100, 67};
constexpr QPoint kVolumeClose{227, 72};

}  // namespace

class WindowManagerTest : public QObject, public lyran::test::XSession {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void volumeWindowStandsBesideTheBarFromItsFirstShow_data();
  void volumeWindowStandsBesideTheBarFromItsFirstShow();

 private:
  QString WindowNamed(qint64 pid, const QString& name);
  bool Hidden(qint64 pid, const QString& name);
  QRect Frame(const QString& window);
  void Click(const QString& window, QPoint inClient);

  QProcess windowManager_;
};

void WindowManagerTest::initTestCase() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xdpyinfo"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      QSKIP("needs Xvfb, openbox, xdotool, xwininfo, xprop and xdpyinfo");
  }
  QVERIFY(QFile::exists(Executable()));
  QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  windowManager_.setProcessEnvironment(env);
  windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  QVERIFY(windowManager_.waitForStarted());
  // A window manager that manages the screen names itself on the root window.
  QTRY_VERIFY_WITH_TIMEOUT(Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains(QLatin1String("window id")),
                           20000);
}

void WindowManagerTest::cleanupTestCase() {
  if (windowManager_.state() != QProcess::NotRunning) {
    windowManager_.terminate();
    if (!windowManager_.waitForFinished(3000)) windowManager_.kill();
    windowManager_.waitForFinished(3000);
  }
  xserver_.Stop();
}

// A visible window of the program by its title, once it is mapped.
QString WindowManagerTest::WindowNamed(qint64 pid, const QString& name) {
  const QStringList search = {"xdotool", "search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "."};
  for (int i = 0; i < 200; ++i) {
    for (const QString& id : Run(search).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (Run({"xdotool", "getwindowname", id}) == name) return id;
    }
    QTest::qWait(50);
  }
  return QString();
}

bool WindowManagerTest::Hidden(qint64 pid, const QString& name) {
  const QStringList search = {"xdotool", "search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "."};
  for (const QString& id : Run(search).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (Run({"xdotool", "getwindowname", id}) == name) return false;
  }
  return true;
}

// The window with the frame the window manager drew around it, on the screen.
QRect WindowManagerTest::Frame(const QString& window) {
  const QString info = Run({"xwininfo", "-id", window});
  auto value = [&](const char* label) {
    QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
    return re.match(info).captured(1).toInt();
  };
  QRect client(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
  // left, right, top, bottom
  const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
  const auto m = extents.match(Run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}));
  if (!m.hasMatch()) return client;
  return client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

void WindowManagerTest::Click(const QString& window, QPoint inClient) {
  const QString info = Run({"xwininfo", "-id", window});
  QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s*(-?\\d+)"));
  QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s*(-?\\d+)"));
  const QPoint at = QPoint(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt()) + inClient;
  Run({"xdotool", "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

void WindowManagerTest::volumeWindowStandsBesideTheBarFromItsFirstShow_data() {
  QTest::addColumn<int>("fixedPlace");
  QTest::newRow("right bottom") << 8;
  QTest::newRow("left top") << 0;
}

// Right bottom: the frames' left edges in line, the volume window's frame 10 px above the
// bar. Left top: the right edges in line, 10 px below the bar. The same when it opens again.
void WindowManagerTest::volumeWindowStandsBesideTheBarFromItsFirstShow() {
  QFETCH(int, fixedPlace);
  QTemporaryDir home;
  QTemporaryDir runtime;
  QVERIFY(home.isValid() && runtime.isValid());
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile ini(home.filePath(QStringLiteral("LYRAN95.INI")));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("AUTOVOL=1\r\nPOSCTRL=1\r\nFIXDPOS=%1\r\nADJUSTH=10\r\nADJUSTV=20\r\n")
                .arg(fixedPlace)
                .toLatin1());
  ini.close();

  QProcess bar;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("LYRAN95_HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  env.insert(QStringLiteral("LYRAN95_AUDIO_DRIVER"), QStringLiteral("file"));
  env.insert(QStringLiteral("LYRAN95_AUDIO_FILE"), home.filePath(QStringLiteral("out.wav")));
  env.remove(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"));
  bar.setProcessEnvironment(env);
  bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  bar.start(Executable(), {});
  QVERIFY(bar.waitForStarted());
  const QString main = WindowNamed(bar.processId(), QStringLiteral("LYRAN95"));
  QVERIFY(!main.isEmpty());
  const QRect barFrame = Frame(main);

  for (int opening = 0; opening < 2; ++opening) {
    Click(main, kVolumeStrip);
    const QString volume = WindowNamed(bar.processId(), QStringLiteral("VOLUME CONTROL"));
    QVERIFY(!volume.isEmpty());
    QRect frame;
    // The frame comes a moment after the window maps, the window's place after it.
    QTRY_VERIFY_WITH_TIMEOUT((frame = Frame(volume)).height() > 88, 10000);
    if (fixedPlace == 8) {
      QTRY_COMPARE_WITH_TIMEOUT((frame = Frame(volume)).bottom() + 1, barFrame.top() - 10, 5000);
      QCOMPARE(frame.left(), barFrame.left());
    } else {
      QTRY_COMPARE_WITH_TIMEOUT((frame = Frame(volume)).right(), barFrame.right(), 5000);
      QCOMPARE(frame.top(), barFrame.bottom() + 1 + 10);
    }
    Click(volume, kVolumeClose);
    QTRY_VERIFY_WITH_TIMEOUT(Hidden(bar.processId(), QStringLiteral("VOLUME CONTROL")), 5000);
  }
  bar.terminate();
  QVERIFY(bar.waitForFinished(5000));
}

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
