/*
 * Keeps one button down by setting the checked state of the whole group on each click, with the
 * order of adding as index.
 */
#include "ui/speed_button_group.h"

#include <QToolButton>

namespace lyran {

void SpeedButtonGroup::Add(QToolButton* button) {
  const int index = static_cast<int>(buttons_.size());
  buttons_.push_back(button);
  button->setCheckable(true);
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QToolButton::clicked, this, [this, index] {
    // The click has already toggled the button; without this, clicking the one that is down would
    // leave it up.
    PutDown(index);
    emit clicked(index);
  });
}

void SpeedButtonGroup::PutDown(int index) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(static_cast<int>(i) == index);
}

int SpeedButtonGroup::Down() const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace lyran
