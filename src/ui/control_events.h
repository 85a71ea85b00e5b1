// The mouse events of a plain control (a panel, a picture, a label) as the windows'
// handlers want them: a press with any button, a click (left press and release inside
// the control), and a move with the buttons and keys held. Attached as an event filter, so the control's class only draws.
// A control that acts on a click offers the accessibility Press action too, which does
// what a left click does. UI thread.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace lyran {

class ControlEvents : public QObject {
  Q_OBJECT
 public:
  // The events of control, attached on first use and owned by the control.
  static ControlEvents* Of(QWidget* control);

  // Lets screen readers and the desktop's automation press the control.
  void OfferPressAction();
  bool PressOffered() const { return pressOffered_; }
  // A left click: the press, then the click.
  void Press();

 signals:
  void pressed(Qt::MouseButton button, QPoint globalPos);
  void clicked();
  // Moves reach the control while a button pressed on it is held, wherever the pointer is.
  void moved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ControlEvents(QWidget* control);
  QWidget* control_;
  bool leftDown_ = false;
  bool pressOffered_ = false;
};

}  // namespace lyran
