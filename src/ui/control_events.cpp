#include "ui/control_events.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace lyran {
namespace {

// A plain control that offers Press: a button to the accessibility tools, or static
// text that can be pressed when it is a label (the display panel).
class PressableAccessible : public QAccessibleWidget {
 public:
  PressableAccessible(QWidget* control, ControlEvents* events)
      : QAccessibleWidget(control, qobject_cast<QLabel*>(control) ? QAccessible::StaticText : QAccessible::Button),
        events_(events) {}
  QString text(QAccessible::Text t) const override {
    auto* label = qobject_cast<QLabel*>(widget());
    if (t == QAccessible::Name && label && widget()->accessibleName().isEmpty()) return label->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
  void doAction(const QString& action) override {
    if (action != pressAction()) return QAccessibleWidget::doAction(action);
    if (widget()->isEnabled()) events_->Press();
  }

 private:
  ControlEvents* events_;
};

QAccessibleInterface* PressableFactory(const QString&, QObject* object) {
  auto* control = qobject_cast<QWidget*>(object);
  if (!control) return nullptr;
  auto* events = control->findChild<ControlEvents*>(QString(), Qt::FindDirectChildrenOnly);
  return events && events->PressOffered() ? new PressableAccessible(control, events) : nullptr;
}

}  // namespace

ControlEvents::ControlEvents(QWidget* control) : QObject(control), control_(control) {
  control->installEventFilter(this);
}

ControlEvents* ControlEvents::Of(QWidget* control) {
  static const bool factoryInstalled = (QAccessible::installFactory(&PressableFactory), true);
  (void)factoryInstalled;
  if (auto* existing = control->findChild<ControlEvents*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new ControlEvents(control);
}

// An interface made before the offer (a label's text change makes one) is dropped, so
// the next query makes the pressable one.
void ControlEvents::OfferPressAction() {
  pressOffered_ = true;
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control_);
  if (made && !dynamic_cast<PressableAccessible*>(made)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

void ControlEvents::Press() {
  emit pressed(Qt::LeftButton, control_->mapToGlobal(control_->rect().center()));
  emit clicked();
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
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      emit moved(e->buttons(), e->modifiers(), e->globalPosition().toPoint());
      return false;
    }
    default:
      return false;
  }
}

}  // namespace lyran
