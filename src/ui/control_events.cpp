#include "ui/control_events.h"

#include <QMouseEvent>
#include <QWidget>

namespace lyran {

ControlEvents::ControlEvents(QWidget* control) : QObject(control), control_(control) {
  control->installEventFilter(this);
}

ControlEvents* ControlEvents::Of(QWidget* control) {
  if (auto* existing = control->findChild<ControlEvents*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new ControlEvents(control);
}

// A double click's second press counts as a press, as a control without double-click
// handling sees it.
bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
  if (watched != control_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton) leftDown_ = true;
      emit pressed(e->button(), e->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || !leftDown_) return true;
      leftDown_ = false;
      if (control_->rect().contains(e->position().toPoint())) emit clicked();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace lyran
