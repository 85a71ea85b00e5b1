// A panel of the bar: a face colour, an optional one-pixel black border and a raised or
// lowered bevel, drawn with whole pixels so that it stays sharp at any scale. Presses on
// a panel stop there, as on the original panels. UI thread.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

namespace lyran {

class BevelPanel : public QWidget {
  Q_OBJECT
 public:
  enum class Bevel { None, Raised, Lowered };

  explicit BevelPanel(QWidget* parent = nullptr);

  void SetBevel(Bevel bevel, int width = 1);
  void SetBorder(bool single);
  void SetFace(const QColor& face);
  // Where the children's designed coordinates start: inside the border.
  QPoint ClientOrigin() const { return border_ ? QPoint(1, 1) : QPoint(0, 0); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Bevel bevel_ = Bevel::Raised;
  int bevelWidth_ = 1;
  bool border_ = false;
  QColor face_;
};

// The bar's colours: a graphite body with light and dark edges.
namespace bar_colours {
inline const QColor kFace{0x3a, 0x3e, 0x45};
inline const QColor kFaceDeep{0x2e, 0x31, 0x37};
inline const QColor kLight{0x74, 0x7a, 0x84};
inline const QColor kDark{0x16, 0x18, 0x1b};
inline const QColor kBorder{0x05, 0x05, 0x06};
}  // namespace bar_colours

}  // namespace lyran
