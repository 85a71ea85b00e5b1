// Helpers of the window tests: a control found by its name (the test fails when it is
// missing), an answerer that closes every message box that shows and keeps its text,
// and a way to act inside a modal dialog. Header-only; the test's UI thread.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace lyran::test {

// The child control called name; a missing one ends the test with its name.
template <typename T = QWidget>
T* Find(const QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no control %s in %s", name, qPrintable(parent->objectName()));
  return child;
}

// A list view's rows as a user reads and picks them: their count, a row's text and
// place, the current row (-1 when none), picking a row, and a double click on it.
inline int RowCount(const QAbstractItemView* view) { return view->model()->rowCount(); }
inline QModelIndex RowIndex(const QAbstractItemView* view, int row) { return view->model()->index(row, 0); }
inline QString RowText(const QAbstractItemView* view, int row) {
  return RowIndex(view, row).data(Qt::DisplayRole).toString();
}
inline QRect RowRect(const QAbstractItemView* view, int row) { return view->visualRect(RowIndex(view, row)); }
inline int CurrentRow(const QAbstractItemView* view) {
  return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}
inline void SetCurrentRow(QAbstractItemView* view, int row) { view->setCurrentIndex(RowIndex(view, row)); }
inline void DoubleClickRow(QAbstractItemView* view, int row) { emit view->doubleClicked(RowIndex(view, row)); }

// A message box's text as the user reads it: without the invisible marks that tell the
// line breaker where it may (zero-width space) and may not (word joiner) break.
inline QString VisibleText(QString text) { return text.remove(QChar(0x200B)).remove(QChar(0x2060)); }

// While it lives, answers every message box that shows (also inside a handler's nested
// loop) with OK, keeping its text as the user reads it; onShow runs first, while the box
// is up.
class MessageBoxAnswerer : public QObject {
 public:
  explicit MessageBoxAnswerer(std::function<void()> onShow = {}) : onShow_(std::move(onShow)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        if (onShow_) onShow_();
        texts << VisibleText(box->text());
        box->accept();
      }
    });
    timer_.start(10);
  }
  QString Last() const { return texts.isEmpty() ? QString() : texts.back(); }
  QStringList texts;

 private:
  std::function<void()> onShow_;
  QTimer timer_;
};

// Runs act once the modal dialog is up, then shows it; a stuck dialog is closed after a
// while so that a failing test ends.
template <typename Show, typename Act>
void WhileShown(QDialog& dialog, Show&& show, Act&& act) {
  QTimer::singleShot(0, &dialog, [&] { act(); });
  QTimer::singleShot(10000, &dialog, [&] { dialog.reject(); });
  show();
}

}  // namespace lyran::test
