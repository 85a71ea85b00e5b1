/*
 * Records the visible windows once, at construction, then filters the whole application's events
 * and swallows input meant for a recorded window or a control inside it. Destroying the object
 * lifts the block.
 */
#include "ui/window_blocker.h"

#include <QApplication>
#include <QEvent>

namespace lyran {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowBlocker::WindowBlocker(const QWidget* modal) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    if (w == modal || !w->isVisible() || type == Qt::ToolTip || type == Qt::Popup) continue;
    blocked_.append(w);
  }
  // A filter on the application object sees each event before its receiver does.
  qApp->installEventFilter(this);
}

WindowBlocker::~WindowBlocker() { qApp->removeEventFilter(this); }

bool WindowBlocker::Blocks(const QWidget* window) const {
  for (const QPointer<QWidget>& w : blocked_) {
    // A window destroyed meanwhile leaves a null entry, which is passed over.
    if (w && w == window) return true;
  }
  return false;
}

// A close in code (a handler's hide or close) still works; only the window system's
// close, a spontaneous event, is refused.
bool WindowBlocker::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool close = type == QEvent::Close && event->spontaneous();
  if (!close && !IsInput(type)) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // window() climbs only to the nearest window, so a dialog whose parent is blocked still takes
  // input unless it was recorded itself.
  if (!widget || !Blocks(widget->window())) return false;
  // Ignoring matters for the close: returning true only stops delivery, and a close event left
  // accepted would still hide the window.
  event->ignore();
  return true;
}

}  // namespace lyran
