/*
 * Repaints only when a different picture name is set, and keeps mouse presses to itself.
 */
#include "ui/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/svg_picture.h"

namespace lyran {

PictureBox::PictureBox(const QString& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

void PictureBox::SetPicture(const QString& picture) {
  if (picture == picture_) return;
  picture_ = picture;
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  DrawPicture(p, picture_, QRectF(rect()));
}

// QWidget ignores a press by default, which would pass it on to the parent; accepting ends it
// here.
void PictureBox::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace lyran
