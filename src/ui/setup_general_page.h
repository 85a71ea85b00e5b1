// The setup dialog's general page "各種の設定": the time program buttons, the check
// boxes of placement, front, play list window, volume and hints, the fixed place and
// its adjust bars, the four path edits with the reference button, the reset signal and
// the save button. Every control changes its setting at once. UI thread only.
#pragma once

#include <QFont>
#include <array>

#include "ui/setting_bindings.h"
#include "ui/setup_context.h"
#include "ui/setup_section.h"
#include "ui/speed_button_group.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace lyran {

class RadioGroup;

class GeneralPage : public SetupPage {
  Q_OBJECT
 public:
  GeneralPage(SetupContext& ctx, QWidget* window);

  QString Caption() const override { return QStringLiteral("各種の設定"); }
  void Fill(FillStep step) override;
  void ApplyListFont(const QFont& font) override;

  // The twelve captions from TIMBAND: "hh..hh" per band, "??..??" unless it holds
  // exactly six two-digit hours.
  void ShowTimeBandCaptions();
  // Clicks the button of band 0..5 and list 0..1 in code; other pairs do nothing.
  void SelectTimeBandButton(int band, int list);

  // Handlers with more to do than storing their setting.
  void ProSpeedButtonClick(int band, int list);
  void PosCheckBoxClick(bool ticked);
  void FrontCheckBoxClick(bool ticked);
  void VolCheckBoxClick(bool ticked);
  void HintCheckBoxClick(bool ticked);
  void Hint2CheckBoxClick(bool ticked);
  void PlaceWhenFixed();  // FixdRadioGroupClick, AdjustHScrollBarChange, AdjustVScrollBarChange
  void EditMouseDown(const char* refTarget, QLineEdit* edit);
  void RefBitBtnClick();
  void SaveBitBtnClick();

  // Pro00SpeedButton ... Pro51SpeedButton: band, then list.
  std::array<std::array<QToolButton*, 2>, 6> ProSpeedButton{};
  QCheckBox* PosCheckBox;
  QCheckBox* FrontCheckBox;
  QCheckBox* ViewCheckBox;
  QCheckBox* VolCheckBox;
  QCheckBox* HintCheckBox;
  QCheckBox* Hint2CheckBox;
  RadioGroup* FixdRadioGroup;
  QScrollBar* AdjustHScrollBar;
  QLabel* AdjustHPanel;
  QScrollBar* AdjustVScrollBar;
  QLabel* AdjustVPanel;
  QLineEdit* EasyDirEdit;
  QLineEdit* EditorEdit;
  QLineEdit* List0DirEdit;
  QLineEdit* List1DirEdit;
  RadioGroup* ResetRadioGroup;
  QPushButton* RefBitBtn;
  QPushButton* SaveBitBtn;

 signals:
  void fixedPlaceChanged();
  void stayOnTopChanged(bool onTop);
  void volumeWindowCloseRequested();
  void mainHintsShown(bool shown);
  void otherHintsShown(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildTimeProgram();
  QWidget* BuildCheckBoxes();
  QWidget* BuildPlacement();
  QWidget* BuildPaths();
  void Bind();
  QLineEdit* EditOfTarget(const std::string& refTarget) const;

  SetupContext& ctx_;
  QWidget* window_;
  SettingBindings bindings_;
  std::array<SpeedButtonGroup*, 6> bands_{};
};

}  // namespace lyran
