// A picture button in the Windows 3.1 style: a black outline with cut corners, a light
// edge above and a double shadow below, the picture moving one pixel when pressed. The
// picture is one of the program's SVG drawings; a caption, when set, is drawn over it in
// the button's font and text colour. Clicked by the left button (or in code
// with click()); a right press is reported on its own. UI thread.
#pragma once

#include <QAbstractButton>
#include <QString>

namespace lyran {

class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PictureButton(const QString& picture, QWidget* parent = nullptr);
  void SetPicture(const QString& picture);
  const QString& Picture() const { return picture_; }
  QSize sizeHint() const override;

 signals:
  void rightPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString picture_;
};

}  // namespace lyran
