// TVolDlg: the volume window "VOLUME CONTROL": ten reference digit buttons, a
// set-and-close button under each, the temporary down and up steps and CLOSE. It is the
// view of the program's level model (VolumeControl), which it takes at creation and
// whose operations its buttons run. UI thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>

#include "core/app_state.h"
#include "player/volume_control.h"
#include "player/volume_view.h"
#include "ui/framed_placement.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace lyran {

class TVolDlg : public QDialog, public VolumeView {
  Q_OBJECT
 public:
  TVolDlg(AppState& st, VolumeControl& volume, QWidget* parent = nullptr);
  ~TVolDlg() override;

  // The main window beside which the window opens.
  void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
  // Hints of the window's panel, by USEHNT2 (also when the setup dialog changes it).
  void SetHintsShown(bool shown);
  // Places the window by the fixed placement rule for a main window of mainWidth
  // (whole width) and mainClientHeight on a screen of the given geometry, from the
  // window's frame as it stands.
  void PlaceBeside(int mainWidth, int mainClientHeight, const QRect& screen);

  // VolumeView
  void SetDigitDown(int n, bool down) override;
  void SetAllSetAndCloseUp() override;
  void MarkDigit(int n) override;
  void PlaceBesideMainWindow() override;
  void ShowAndRaise() override;
  void CloseWindow() override { hide(); }

  // Handlers, connected through the guard: n is 0..9 for the digits, 10..19 for the
  // set-and-close buttons.
  void SpeedButtonClick(int n);
  void VolDownSpeedButtonClick();
  void VolUpSpeedButtonClick();
  void CloseBitBtnClick();

  // The controls, each named as the window names it (also its objectName);
  // SpeedButton[n] is SpeedButtonN.
  QWidget* VolPanel = nullptr;
  QLabel* Label1 = nullptr;
  std::array<QToolButton*, 20> SpeedButton{};
  QToolButton* VolDownSpeedButton = nullptr;
  QToolButton* VolUpSpeedButton = nullptr;
  QPushButton* CloseBitBtn = nullptr;

 signals:
  // The digit of the actual level is marked anew (-1 for none).
  void actualLevelMarked(int level);

 private:
  void PlaceBesideNow();
  void BuildControls();
  void ConnectControls();
  void FormCreate();

  AppState& st_;
  VolumeControl& volume_;
  QPointer<QWidget> mainWindow_;
  FramedPlacement* placement_;
};

}  // namespace lyran
