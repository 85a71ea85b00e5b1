// Timer port on a QTimer, keeping the rule that an interval of 0 never fires: the
// QTimer runs only while the timer is enabled with a positive interval. Its expiry is the
// signal expired(), connected to a handler like any control. UI thread.
#pragma once

#include <QObject>
#include <QTimer>

#include "player/ports.h"

namespace lyran {

class QtTimer : public QObject, public Timer {
  Q_OBJECT
 public:
  explicit QtTimer(QObject* parent = nullptr);
  void SetInterval(int milliseconds) override;
  int Interval() const override { return interval_; }
  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }

 signals:
  void expired();

 private:
  void Update();
  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = false;
};

}  // namespace lyran
