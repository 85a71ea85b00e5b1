/*
 * Paints a panel from the outside in: the face over the whole area, then the border, then the
 * bevel, with the rectangle shrinking by a pixel on every side after each ring. The setters only
 * store values and ask for a repaint.
 */
#include "ui/bevel_panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace lyran {

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent), face_(bar_colours::kFace) {}

void BevelPanel::SetBevel(Bevel bevel, int width) {
  bevel_ = bevel;
  bevelWidth_ = width;
  update();
}

void BevelPanel::SetBorder(bool single) {
  border_ = single;
  update();
}

void BevelPanel::SetFace(const QColor& face) {
  face_ = face;
  update();
}

void BevelPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  p.fillRect(r, face_);
  if (border_) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), bar_colours::kBorder);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bar_colours::kBorder);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), bar_colours::kBorder);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bar_colours::kBorder);
    r.adjust(1, 1, -1, -1);
  }
  if (bevel_ == Bevel::None) return;
  const QColor topLeft = bevel_ == Bevel::Raised ? bar_colours::kLight : bar_colours::kDark;
  const QColor bottomRight = bevel_ == Bevel::Raised ? bar_colours::kDark : bar_colours::kLight;
  // A wide bevel on a small panel ends early, once the rectangle left is under two pixels wide or
  // high.
  for (int i = 0; i < bevelWidth_ && r.width() > 1 && r.height() > 1; ++i) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // Starting one pixel in leaves the top right and bottom left corners in the top-left colour;
    // only the bottom right corner takes this one.
    p.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 1, 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 1), bottomRight);
    r.adjust(1, 1, -1, -1);
  }
}

void BevelPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace lyran
