// WaitProgress: how a long list operation looks while it runs inside its click: the
// wait cursor from Begin to End and, once the work has gone on for a while, an
// application-modal progress dialog with the count and no cancel button, redrawn now and
// then rather than at every file. UI thread only.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "playlist/progress_port.h"

#include <QProgressDialog>
class QWidget;

namespace lyran {

class WaitProgress : public ProgressPort {
 public:
  // label: what is being done, shown above the count; the dialog shows once the work
  // has run for showAfterMs, or at once when it has atOnceFrom items or more (0: never
  // at once), where the count alone says it will take a while.
  WaitProgress(QWidget* parent, QString label, int showAfterMs, int atOnceFrom = 0);
  ~WaitProgress() override;

  void Begin() override;
  void Show(int done, int total) override;
  void End() override;

  // The dialog while it is up (for tests), else nullptr.
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  QWidget* parent_;
  QString label_;
  int showAfterMs_;
  int atOnceFrom_;
  int depth_ = 0;                       // Begin may nest (the scan inside the auto add)
  QElapsedTimer started_;
  QElapsedTimer drawn_;
  QPointer<QProgressDialog> dialog_;
};

}  // namespace lyran
