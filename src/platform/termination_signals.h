// SIGINT and SIGTERM end the program as closing its main window does. The signal
// handler only writes a byte into a pipe; the UI thread reads it and emits
// terminationRequested. One instance per program; UI thread.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace lyran {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void terminationRequested();

 private:
  void Drain();
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace lyran
