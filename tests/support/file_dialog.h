// The window tests' hand on the program's file dialog: act runs on the dialog once it
// shows; a dialog still up a while later is cancelled, so that a failing test ends.
// Header-only; the test's UI thread.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

namespace lyran::test {

inline void WhenFileDialogShows(std::function<void(QFileDialog*)> act) {
  QTimer::singleShot(10, [act] {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    if (!dialog) return WhenFileDialogShows(act);
    QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
    act(dialog);
  });
}

}  // namespace lyran::test
