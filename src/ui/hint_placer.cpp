#include "ui/hint_placer.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace lyran {
namespace {

// Qt's tip window; QToolTip adds its own offset, so the tip is moved after it shows.
QWidget* VisibleTipWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->inherits("QTipLabel")) return w;
  }
  return nullptr;
}

// Kept on the cursor's screen, so that a tip near an edge stays readable.
QPoint OnScreen(QPoint place, QSize size, QPoint cursor) {
  QScreen* screen = QGuiApplication::screenAt(cursor);
  if (!screen) return place;
  const QRect area = screen->geometry();
  place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - size.width())));
  place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - size.height())));
  return place;
}

}  // namespace

HintPlacer::HintPlacer(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

HintPlacer::~HintPlacer() {
  if (qApp) qApp->removeEventFilter(this);
}

bool HintPlacer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A widget without a tip passes the event on to its parent, as Qt does.
  if (widget->toolTip().isEmpty()) return false;
  const QPoint cursor = QCursor::pos();
  QToolTip::showText(cursor, widget->toolTip(), widget, QRect(), widget->toolTipDuration());
  if (QWidget* tip = VisibleTipWindow()) {
    tip->move(OnScreen(cursor + QPoint(kOffset, kOffset), tip->size(), cursor));
  }
  return true;
}

}  // namespace lyran
