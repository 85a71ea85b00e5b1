#include "ui/framed_placement.h"

#include <QEvent>
#include <QWidget>

namespace lyran {

FramedPlacement::FramedPlacement(QWidget* window, std::function<void()> place)
    : QObject(window), window_(window), place_(std::move(place)) {
  window_->installEventFilter(this);
}

void FramedPlacement::Place() {
  place_();
  placedUnframed_ = !window_->isVisible();
  placedFrame_ = window_->frameGeometry().size();
}

// The frame is read as the window's own handler would read it: Qt brings the frame up
// to date before the window hears of the move or resize.
bool FramedPlacement::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == window_ && placedUnframed_ &&
      (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && window_->isVisible() &&
      window_->frameGeometry().size() != placedFrame_) {
    Place();
  }
  return false;
}

}  // namespace lyran
