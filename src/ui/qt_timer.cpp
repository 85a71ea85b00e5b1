#include "ui/qt_timer.h"

namespace lyran {

QtTimer::QtTimer(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &QtTimer::expired);
}

void QtTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Update();
}

void QtTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

// Setting the interval of a running timer starts its count again, as the original
// timer component did.
void QtTimer::Update() {
  if (enabled_ && interval_ > 0) timer_.start(interval_);
  else timer_.stop();
}

}  // namespace lyran
