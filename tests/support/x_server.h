// A private X server (Xvfb) for the tests that run the real program on a screen. It takes
// the first free display number itself, so that test programs running side by side never
// share one, starts again when a server started at the same moment took that number
// first, never resets when its last client goes away, and counts as started only once it
// answers a client. Header-only; the test's main thread.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace lyran::test {

class XServer {
 public:
  ~XServer() { Stop(); }

  // True once a server of its own answers on Display(); else Error() says why.
  bool Start(const QString& screen = QStringLiteral("640x480x24")) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      Stop();
      process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      process_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-noreset", "-screen", "0", screen,
                                              "-nolisten", "tcp"});
      if (!process_.waitForStarted()) {
        error_ = QStringLiteral("Xvfb did not start");
        return false;
      }
      if (WaitForDisplay() && WaitForAnswer()) return true;
    }
    return false;
  }

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }

  QString Display() const { return display_; }
  QString Error() const { return error_; }

 private:
  // The display number the server writes once it listens.
  bool WaitForDisplay() {
    QElapsedTimer clock;
    clock.start();
    while (!process_.canReadLine()) {
      if (process_.state() != QProcess::Running || clock.elapsed() > 30000) {
        error_ = QStringLiteral("Xvfb named no display");
        return false;
      }
      process_.waitForReadyRead(100);
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(process_.readLine()).trimmed();
    return display_.size() > 1;
  }

  // A client is answered, and by this server: one that lost the display number ends.
  bool WaitForAnswer() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
      if (process_.state() != QProcess::Running) {
        error_ = display_ + QStringLiteral(": Xvfb ended");
        return false;
      }
      QProcess probe;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("DISPLAY"), display_);
      probe.setProcessEnvironment(env);
      probe.setProcessChannelMode(QProcess::MergedChannels);
      probe.start(QStringLiteral("xdpyinfo"), {});
      if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 &&
          process_.state() == QProcess::Running)
        return true;
      QTest::qWait(50);
    }
    error_ = display_ + QStringLiteral(" answers no client");
    return false;
  }

  QProcess process_;
  QString display_;
  QString error_;
};

}  // namespace lyran::test
