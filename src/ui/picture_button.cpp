/*
 * Draws a push button by hand in layers: outline, shaded face, picture, then caption. Held-down
 * and checked states share one look, with a darker face, the shadow at the upper left and the
 * contents shifted. A left press takes QAbstractButton's own path to a click, while a right press
 * becomes a signal and leaves the button's state alone.
 */
#include "ui/picture_button.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "ui/svg_picture.h"

namespace lyran {
namespace {

const QColor kOutline{0x08, 0x09, 0x0a};
const QColor kHighlight{0xff, 0xff, 0xff};
const QColor kShadow{0x6a, 0x70, 0x79};
const QColor kFaceTop{0xe8, 0xeb, 0xef};
const QColor kFaceBottom{0xad, 0xb2, 0xb9};

// Black outline without its four corner pixels.
void DrawOutline(QPainter& p, const QRect& r) {
  p.fillRect(QRect(r.left() + 1, r.top(), r.width() - 2, 1), kOutline);
  p.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 2, 1), kOutline);
  p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), kOutline);
  p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), kOutline);
}

// inner is the area within the one-pixel outline. The edges lie over the gradient, so the fill
// comes first.
void DrawFace(QPainter& p, const QRect& inner, bool down) {
  QLinearGradient g(inner.topLeft(), inner.bottomLeft());
  g.setColorAt(0, down ? kFaceTop.darker(112) : kFaceTop);
  g.setColorAt(1, down ? kFaceBottom.darker(112) : kFaceBottom);
  p.fillRect(inner, g);
  if (down) {
    p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), kShadow);
    p.fillRect(QRect(inner.left(), inner.top(), 1, inner.height()), kShadow);
    return;
  }
  p.fillRect(QRect(inner.left(), inner.top(), inner.width() - 1, 1), kHighlight);
  p.fillRect(QRect(inner.left(), inner.top(), 1, inner.height() - 1), kHighlight);
  // bottom() is the last row inside the rectangle, so starting one above it with height 2 fills
  // the final two rows: at 25 by 19, inner ends at row 17 and the shadow covers 16 and 17.
  p.fillRect(QRect(inner.left() + 1, inner.bottom() - 1, inner.width() - 1, 2), kShadow);
  p.fillRect(QRect(inner.right() - 1, inner.top() + 1, 2, inner.height() - 1), kShadow);
}

}  // namespace

PictureButton::PictureButton(const QString& picture, QWidget* parent) : QAbstractButton(parent), picture_(picture) {
  // Like the speed buttons of the original bar, picture buttons never take the keyboard
  // focus: a stray Space or Enter must not end the program or stop the music.
  setFocusPolicy(Qt::NoFocus);
}

void PictureButton::SetPicture(const QString& picture) {
  if (picture == picture_) return;
  picture_ = picture;
  update();
}

QSize PictureButton::sizeHint() const { return {25, 19}; }

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const bool down = isDown() || isChecked();
  DrawOutline(p, r);
  DrawFace(p, r.adjusted(1, 1, -1, -1), down);
  p.setRenderHint(QPainter::Antialiasing);
  // Set after the outline and face are drawn, so a disabled button fades only its picture and
  // caption.
  if (!isEnabled()) p.setOpacity(0.35);
  const QRect face = r.translated(down ? 1 : 0, down ? 1 : 0);
  if (!picture_.isEmpty()) DrawPicture(p, picture_, QRectF(face));
  if (text().isEmpty()) return;
  p.setFont(font());
  p.setPen(palette().color(QPalette::ButtonText));
  p.drawText(face, Qt::AlignCenter, text());
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The base class would ignore this press and let it go on to the parent.
    event->accept();
    emit rightPressed();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

}  // namespace lyran
