/*
 * Holds a callback until a window's first expose and runs it two queued calls later, or when a
 * fallback timer fires first. Both ways end in RunOnce, which disarms the other, so the callback
 * runs once.
 */
#include "app/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace lyran {
namespace {

class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWindow* window, std::function<void()> then, int fallbackMs)
      : QObject(window), window_(window), then_(std::move(then)) {
    window->installEventFilter(this);
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, &AfterFirstPaint::RunOnce);
    fallback_.start(fallbackMs);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      fallback_.stop();
      // The filter sees the expose before the window handles it. The first queued call is posted
      // ahead of what that handling posts; the second, posted from it, lands behind.
      QMetaObject::invokeMethod(
          this, [this] { QMetaObject::invokeMethod(this, [this] { RunOnce(); }, Qt::QueuedConnection); },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void RunOnce() {
    window_->removeEventFilter(this);
    fallback_.stop();
    // Held in a local, the callback outlives this object should it destroy the window, which is
    // the parent.
    auto then = std::move(then_);
    deleteLater();
    if (then) then();
  }

  QWindow* window_;
  std::function<void()> then_;
  QTimer fallback_;
};

}  // namespace

void RunAfterFirstPaint(QWidget& window, std::function<void()> then, int fallbackMs) {
  window.winId();   // the native window, whose first expose is watched
  new AfterFirstPaint(window.windowHandle(), std::move(then), fallbackMs);
}

}  // namespace lyran
