// LoudnessWaitDialog: the wait of the list pages' volume measurement: an application-
// modal progress dialog "n / total" with a cancel button, up while the workers measure.
// Its own event loop runs meanwhile, so that the music and its next song go on. UI
// thread only.
#pragma once

#include <QPointer>
#include <QProgressDialog>

#include "player/loudness_leveler.h"

class QWidget;

namespace lyran {

class LoudnessWaitDialog final : public LoudnessWait {
 public:
  explicit LoudnessWaitDialog(QWidget* parent) : parent_(parent) {}

  void Wait(LoudnessRun& run) override;

  // The dialog while it is up (for tests), else nullptr.
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  QWidget* parent_;
  QPointer<QProgressDialog> dialog_;
};

}  // namespace lyran
