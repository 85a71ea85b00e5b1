// A picture control: one of the program's SVG pictures drawn over its whole rectangle.
// Its presses and clicks are reached through ControlEvents. UI thread.
#pragma once

#include <QString>
#include <QWidget>

namespace lyran {

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(const QString& picture, QWidget* parent = nullptr);
  void SetPicture(const QString& picture);
  const QString& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString picture_;
};

}  // namespace lyran
