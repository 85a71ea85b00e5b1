#include "ui/setting_bindings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <memory>

#include "core/cp932.h"
#include "core/edited_cp932.h"
#include "ui/error_guard.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"

namespace lyran {

void SettingBindings::CheckBox(FillStep step, QCheckBox* box, SettingField field, std::function<void(bool)> handler) {
  ConnectGuarded(box, &QCheckBox::toggled, window_, [this, field, handler](bool ticked) {
    field.set(settings_, ticked ? 1 : 0);
    if (handler) handler(ticked);
  });
  fills_.emplace_back(step, [this, box, field] { box->setChecked(field.get(settings_) == 1); });
}

void SettingBindings::Radios(FillStep step, RadioGroup* group, SettingField field, std::function<void(int)> handler) {
  ConnectGuarded(group, &RadioGroup::itemChosen, window_, [this, field, handler](int index) {
    field.set(settings_, index);
    if (handler) handler(index);
  });
  fills_.emplace_back(step, [this, group, field] { group->SetItemIndex(field.get(settings_)); });
}

void SettingBindings::ScrollBar(FillStep step, QScrollBar* bar, QLabel* panel, SettingField field,
                                std::function<void(int)> handler) {
  auto change = [this, panel, field, handler](int position) {
    field.set(settings_, position);
    panel->setText(QString::number(position));
    if (handler) handler(position);
  };
  ConnectGuarded(bar, &QScrollBar::valueChanged, window_, change);
  // A setting outside the bar's range shows at the bar's nearest end, which the setting
  // then takes as if the bar had moved there.
  fills_.emplace_back(step, [this, bar, panel, field, change] {
    const int wanted = field.get(settings_);
    bar->setValue(wanted);
    if (bar->value() != wanted) change(bar->value());
    panel->setText(QString::number(bar->value()));
  });
}

// The edit gives back the bytes it was filled with wherever its text is as shown, so
// that a path or command holding bytes without a character survives being shown.
void SettingBindings::Edit(FillStep step, QLineEdit* edit, std::string Settings::*text, bool directory) {
  auto shown = std::make_shared<std::string>();
  ConnectGuarded(edit, &QLineEdit::textChanged, window_, [this, text, directory, shown](const QString& typed) {
    std::string value = EditedCp932(*shown, typed.toStdString());
    if (directory && !value.empty() && value.back() != '/') value += '/';
    settings_.*text = ShortString(value);
  });
  fills_.emplace_back(step, [this, edit, text, shown] {
    *shown = settings_.*text;
    edit->setText(ToQt(*shown));
  });
}

void SettingBindings::Fill(FillStep step) const {
  for (const auto& [s, fill] : fills_) {
    if (s == step) fill();
  }
}

}  // namespace lyran
