/*
 * Nested Begin and End calls are counted in depth_, and only the outermost pair sets and restores
 * the wait cursor and removes the dialog. Show creates the dialog when it is due and afterwards
 * limits how often it is redrawn.
 */
#include "ui/wait_progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace lyran {
namespace {

// Often enough to look alive, seldom enough to cost nothing next to the work.
constexpr qint64 kRedrawMs = 100;

}  // namespace

WaitProgress::WaitProgress(QWidget* parent, QString label, int showAfterMs, int atOnceFrom)
    : parent_(parent), label_(std::move(label)), showAfterMs_(showAfterMs), atOnceFrom_(atOnceFrom) {}

// Ends every level still open, so an early return cannot leave the wait cursor on.
WaitProgress::~WaitProgress() {
  while (depth_ > 0) End();
}

void WaitProgress::Begin() {
  if (depth_++ > 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  started_.start();
  drawn_.invalidate();
}

void WaitProgress::Show(int done, int total) {
  if (depth_ == 0 || total <= 0) return;
  if (!dialog_) {
    const bool many = atOnceFrom_ > 0 && total >= atOnceFrom_;
    // With atOnceFrom_ at 500, a total of 500 opens the dialog on the first call, while 499 waits
    // for showAfterMs_.
    if (!many && started_.elapsed() < showAfterMs_) return;
    dialog_ = new QProgressDialog(parent_);
    dialog_->setObjectName(QStringLiteral("ProgressDialog"));
    dialog_->setWindowTitle(QStringLiteral("LYRAN95"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself on reaching the maximum, before End.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
  } else if (drawn_.isValid() && drawn_.elapsed() < kRedrawMs && done < total) {
    return;
  }
  drawn_.start();
  dialog_->setMaximum(total);
  dialog_->setLabelText(QStringLiteral("%1\n%2 / %3").arg(label_).arg(done).arg(total));
  // A modal dialog's setValue also lets the window system draw it.
  dialog_->setValue(done);
  if (!dialog_->isVisible()) dialog_->show();
  // Lets repaints and timers through but holds back clicks and keys, which could start another
  // handler in the middle of the work.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitProgress::End() {
  if (depth_ == 0 || --depth_ > 0) return;
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
    dialog_ = nullptr;
  }
  QApplication::restoreOverrideCursor();
}

}  // namespace lyran
