// The setup dialog's customise page "カスタマイズ": body design, auto start, icon
// action, the play list window's auto close, the list font, the play list check group
// (set in by SetPlayListCheckGroup) and the about panel. UI thread only.
#pragma once

#include "ui/setting_bindings.h"
#include "ui/setup_context.h"
#include "ui/setup_section.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollBar;
class QVBoxLayout;

namespace lyran {

class AboutPanel;
class RadioGroup;

class CustomisePage : public SetupPage {
  Q_OBJECT
 public:
  CustomisePage(SetupContext& ctx, QWidget* window);

  QString Caption() const override { return QStringLiteral("カスタマイズ"); }
  void Fill(FillStep step) override;
  // Shows USEFONT and FONTSIZ on the font controls (USEFONT itself stays).
  void ApplyListFont(const QFont& font) override;

  // The " Play List Check " group takes the place kept for it beside the font group;
  // its section is filled and given the list font with the page. Set once.
  void SetPlayListCheckGroup(QWidget* group, SetupSection* section);

  void GoticRadioButtonClick();
  void MinchyoRadioButtonClick();
  void FontScrollBarChange();

  RadioGroup* DesignRadioGroup;
  RadioGroup* StartRadioGroup;
  RadioGroup* EnvRadioGroup;
  QCheckBox* CloseCheckBox;
  QScrollBar* CloseScrollBar;
  QLabel* ClosePanel;
  QRadioButton* GoticRadioButton;
  QRadioButton* MinchyoRadioButton;
  QScrollBar* FontScrollBar;
  QLabel* FontPanel;
  AboutPanel* Panel7;

 signals:
  // USEFONT or FONTSIZ changed: the dialog applies the list font everywhere.
  void listFontChosen();

 private:
  QGroupBox* BuildAutoClose();
  QGroupBox* BuildFontSelection();
  void Bind();

  SetupContext& ctx_;
  QWidget* window_;
  SettingBindings bindings_;
  QVBoxLayout* checkSlot_ = nullptr;
  SetupSection* checkGroup_ = nullptr;
};

}  // namespace lyran
