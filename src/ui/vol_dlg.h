// TVolDlg: the volume window "VOLUME CONTROL": ten reference digit buttons, a
// set-and-close button under each, the temporary down and up steps and CLOSE. It owns
// the level model, which the song start, the transport, the main window's volume
// pictures and the remote bar reach through Control(). UI thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>

#include "player/player_context.h"
#include "player/volume_control.h"
#include "player/volume_view.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace lyran {

class TVolDlg : public QDialog, public VolumeView {
  Q_OBJECT
 public:
  explicit TVolDlg(PlayerContext& ctx, QWidget* parent = nullptr);

  VolumeControl& Control() { return control_; }
  // The main window beside which the window opens.
  void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
  // Hints of the window's panel, by USEHNT2 (also when the setup dialog changes it).
  void SetHintsShown(bool shown);
  // Places the window by the fixed placement rule for a main window of mainWidth
  // (whole width) and mainClientHeight on a screen of the given geometry.
  void PlaceBeside(int mainWidth, int mainClientHeight, const QRect& screen);

  // VolumeView
  void SetDigitDown(int n, bool down) override;
  void SetAllSetAndCloseUp() override;
  void MarkDigit(int n) override;
  void PlaceBesideMainWindow() override;
  void ShowAndRaise() override;
  void CloseWindow() override { hide(); }

 signals:
  // The digit of the actual level is marked anew (-1 for none).
  void actualLevelMarked(int level);

 private:
  void BuildControls();
  void FormCreate();
  void SpeedButtonClick(int n);       // 0..9 digits, 10..19 set and close
  void VolDownSpeedButtonClick();
  void VolUpSpeedButtonClick();
  void CloseBitBtnClick();

  PlayerContext& ctx_;
  VolumeControl control_;
  QPointer<QWidget> mainWindow_;
  QWidget* volPanel_ = nullptr;
  std::array<QToolButton*, 10> digits_{};
  std::array<QToolButton*, 10> setAndClose_{};
  QToolButton* volDown_ = nullptr;
  QToolButton* volUp_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace lyran
