// The X side of a test that runs the real program on its own X server: the tools it needs,
// a tool run on that server, the program's windows found by their title, keys typed once
// a window has the input focus, and a window's place. A test class takes it as its
// second base, after QObject. Header-only; the test's main thread.
#pragma once

#include <QLatin1Char>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <initializer_list>

#include "support/x_server.h"

namespace lyran::test {

class XSession {
 public:
  // Whether every one of these programs is on the PATH.
  static bool HasTools(std::initializer_list<const char*> tools) {
    for (const char* tool : tools) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    }
    return true;
  }

 protected:
  // A tool run on the test's display, its output trimmed.
  QString Run(const QStringList& command) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  // The program's mapped windows, whatever their title.
  QStringList VisibleWindows(const QProcess& p) const {
    return Run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(p.processId()), "--name", "."})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // The program's mapped windows with exactly this title, as they stand now.
  QStringList WindowsNamed(const QProcess& p, const QString& name) const {
    QStringList found;
    for (const QString& id : VisibleWindows(p)) {
      if (Run({"xdotool", "getwindowname", id}) == name) found << id;
    }
    return found;
  }

  // A mapped window of the program by its title, once there is one; empty after a while.
  QString WindowNamed(const QProcess& p, const QString& name) const {
    for (int i = 0; i < 100; ++i) {
      const QStringList found = WindowsNamed(p, name);
      if (!found.isEmpty()) return found.first();
      QTest::qWait(50);
    }
    return QString();
  }

  // The bar's X window (the first window titled LYRAN95), once it is mapped.
  QString WindowOf(const QProcess& p) const {
    const QStringList search = {"xdotool", "search", "--onlyvisible", "--pid", QString::number(p.processId()),
                                "--name", "^LYRAN95$"};
    QString window;
    for (int i = 0; i < 100 && window.isEmpty(); ++i) {
      window = Run(search).section(QLatin1Char('\n'), 0, 0);
      if (window.isEmpty()) QTest::qWait(50);
    }
    return window;
  }

  // xdotool's keys go to the window with the input focus. A window just mapped takes the
  // focus a moment later (later still on a loaded machine), so the keys wait for it.
  void SendKeys(const QString& window, const QStringList& keys) const {
    QVERIFY(!window.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(Run({"xdotool", "getwindowfocus"}), window, 10000);
    Run(QStringList{"xdotool"} + keys);
  }

  // Where the window stands on the screen, frame excluded.
  QRect Geometry(const QString& window) const {
    const QString info = Run({"xwininfo", "-id", window});
    auto value = [&](const char* label) {
      QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
      return re.match(info).captured(1).toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
  }

  XServer xserver_;
  QString display_;
};

}  // namespace lyran::test
