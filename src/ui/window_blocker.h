// The modal state of a window that runs its own loop: while a WindowBlocker lives, the
// program's windows that were visible when it was made take no input (mouse, keys,
// wheel, touch, the window system's close), while their controls keep their state, so a
// click in code still runs its handler. Windows shown later are not blocked. UI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace lyran {

class WindowBlocker : public QObject {
  Q_OBJECT
 public:
  // Blocks every visible top-level window but modal (and tooltips and popups).
  explicit WindowBlocker(const QWidget* modal);
  ~WindowBlocker() override;

  bool Blocks(const QWidget* window) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QPointer<QWidget>> blocked_;
};

}  // namespace lyran
