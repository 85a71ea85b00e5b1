/*
 * Keeps the caller waiting in a nested event loop while a timer copies the run's counts into the
 * dialog. Cancelling only passes the wish on; the wait ends when the run reports itself finished.
 */
#include "ui/loudness_wait_dialog.h"

#include <QEventLoop>
#include <QTimer>

namespace lyran {
namespace {

// Often enough to look alive; the workers never wait for it.
constexpr int kPollMs = 100;

QString Label(const QString& what, const LoudnessRun& run) {
  return QStringLiteral("%1\n%2 / %3").arg(what).arg(run.Done()).arg(run.Total());
}

}  // namespace

void LoudnessWaitDialog::Wait(LoudnessRun& run) {
  if (run.Finished()) return;
  QProgressDialog dialog(parent_);
  dialog_ = &dialog;
  dialog.setObjectName(QStringLiteral("LoudnessProgressDialog"));
  dialog.setWindowTitle(QStringLiteral("LYRAN95"));
  dialog.setWindowModality(Qt::ApplicationModal);
  // With these two on, the dialog would hide or reset itself as soon as the count reached Total(),
  // though only Finished() ends the wait.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(0);
  dialog.setCancelButtonText(QStringLiteral("中止"));
  dialog.setRange(0, run.Total());
  QString what = QStringLiteral("音量を測っています");
  dialog.setLabelText(Label(what, run));

  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
    run.Cancel();
    what = QStringLiteral("中止しています");
    dialog.setLabelText(Label(what, run));
  });
  QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
    dialog.setValue(run.Done());
    dialog.setLabelText(Label(what, run));
    if (run.Finished()) loop.quit();
  });
  dialog.show();
  poll.start();
  loop.exec();
  dialog_ = nullptr;
}

}  // namespace lyran
