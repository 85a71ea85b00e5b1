/*
 * Applies a setting change by walking the stored entries, and skips each control that has been
 * deleted since.
 */
#include "ui/hint_set.h"

namespace lyran {

void HintSet::Add(QWidget* control, const QString& hint) {
  entries_.push_back({control, hint});
  control->setToolTip(shown_ ? hint : QString());
}

void HintSet::SetShown(bool shown) {
  shown_ = shown;
  for (const Entry& e : entries_) {
    if (e.control) e.control->setToolTip(shown ? e.hint : QString());
  }
}

}  // namespace lyran
