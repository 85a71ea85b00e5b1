// The start-up benchmark's baselines: the least a Qt Widgets program does to show one
// window of the bar's size, Qt's own "hello world" (a label with a line of text in the
// default font) or, with --empty, a window with nothing drawn in it. It says "shown",
// with its CPU time so far, once that window's first expose has been handled, and ends;
// with --stay it stays (the memory benchmark reads its resident size).
#include <QApplication>
#include <QLabel>
#include <cstring>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <sys/resource.h>

namespace {

class ExitWhenShown : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, qApp, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        std::printf("shown cpu_ms=%.3f\n", ms(usage.ru_utime) + ms(usage.ru_stime));
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
  const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
  QLabel window(empty ? QString() : QStringLiteral("Hello, world"));
  window.setWindowTitle(QStringLiteral("baseline"));
  window.resize(321, 75);
  ExitWhenShown watcher;
  window.winId();
  if (!stay) window.windowHandle()->installEventFilter(&watcher);
  window.show();
  return app.exec();
}
