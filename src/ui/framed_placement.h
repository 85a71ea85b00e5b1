// The place of a top-level window computed from its frame. A window that is not on
// screen has no frame yet, or the one it had when last shown: the window manager frames
// it once it is mapped and then tells its place and frame, at the first move or resize
// after the show. A place computed while the window was hidden is computed again then,
// when the frame's size turned out other than the one it used. UI thread.
#pragma once

#include <QObject>
#include <QSize>
#include <functional>

class QWidget;

namespace lyran {

class FramedPlacement : public QObject {
 public:
  // place moves the window by its frameGeometry().
  FramedPlacement(QWidget* window, std::function<void()> place);

  // Places the window now, and again once it is framed when that changes its frame.
  void Place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void()> place_;
  bool placedUnframed_ = false;
  QSize placedFrame_;
};

}  // namespace lyran
