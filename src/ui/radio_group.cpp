/*
 * Gives each radio button its position in the items list as its id in one button group, so the
 * group's checked id serves directly as the item index.
 */
#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace lyran {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 2, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  // Rounds up: 5 items in 2 columns give 3 rows, and item 3 lands in row 0, column 1. columns must
  // be at least 1.
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    buttons_->addButton(item, i);
    grid->addWidget(item, i % rows, i / rows);
  }
  connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // A change of choice toggles the old button off and the new one on; only the latter reports.
    if (checked) emit itemChosen(id);
  });
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

int RadioGroup::Count() const { return static_cast<int>(buttons_->buttons().size()); }

QRadioButton* RadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(buttons_->button(index)); }

void RadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* item = buttons_->button(index)) {
    item->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked; none is left only with the rule off.
  buttons_->setExclusive(false);
  // These toggles carry checked as false, so clearing emits no itemChosen.
  for (QAbstractButton* b : buttons_->buttons()) b->setChecked(false);
  buttons_->setExclusive(true);
}

}  // namespace lyran
