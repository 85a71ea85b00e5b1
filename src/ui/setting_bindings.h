// The binders of the setup dialog: each ties a control to one setting of AppState by
// its kind (check box 0/1, radio group item, scroll bar position with its panel, edit
// text or directory), so that any change of the control stores the setting at once and
// then runs the control's own handler, if it has one. Fill() copies the settings of one
// filling step back into the controls; a control whose value changes there runs its
// handler as a user's change would. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/app_state.h"
#include "ui/setup_section.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace lyran {

class RadioGroup;

// One numeric setting, read and written as an int.
struct SettingField {
  int (*get)(const Settings&);
  void (*set)(Settings&, int);
};
template <auto Member>
constexpr SettingField Field() {
  using T = std::remove_reference_t<decltype(std::declval<Settings&>().*Member)>;
  return {[](const Settings& s) -> int { return s.*Member; },
          [](Settings& s, int v) { s.*Member = static_cast<T>(v); }};
}

class SettingBindings {
 public:
  // window: the window whose error guard the handlers run in.
  SettingBindings(Settings& settings, QWidget* window) : settings_(settings), window_(window) {}

  void CheckBox(FillStep step, QCheckBox* box, SettingField field, std::function<void(bool)> handler = {});
  void Radios(FillStep step, RadioGroup* group, SettingField field, std::function<void(int)> handler = {});
  // The panel shows the position in decimal.
  void ScrollBar(FillStep step, QScrollBar* bar, QLabel* panel, SettingField field,
                 std::function<void(int)> handler = {});
  // A directory setting gets "/" at the end unless it is empty or has one; the edit keeps
  // the text as typed.
  void Edit(FillStep step, QLineEdit* edit, std::string Settings::*text, bool directory);

  void Fill(FillStep step) const;

 private:
  Settings& settings_;
  QWidget* window_;
  std::vector<std::pair<FillStep, std::function<void()>>> fills_;
};

}  // namespace lyran
