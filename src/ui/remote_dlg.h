// TRemoteDlg: the remote control bar, a one-row strip of small buttons that stays above
// every window and takes the main window's place while it is open: transport, the four
// volume steps, the play list window toggle, power and the way back to the main window.
// Its title bar can be switched off; the bare strip is dragged by its handle. It holds
// no player logic: its buttons ask for the matching control's click (signals the
// program's wiring connects) or run the volume model's steps. UI thread only.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include "core/app_state.h"
#include "player/volume_control.h"

class QEventLoop;
class QLabel;

namespace lyran {

class PictureButton;

class TRemoteDlg : public QWidget {
  Q_OBJECT
 public:
  TRemoteDlg(AppState& st, VolumeControl& volume, QWidget* parent = nullptr);
  ~TRemoteDlg() override;

  // Which of the main window's volume pictures are visible when the bar opens: each
  // enables the button that stands for it.
  struct VolumeButtons {
    bool right = false;  // UpImage
    bool left = false;   // DownImage
    bool up = false;     // RefUpImage
    bool down = false;   // RefDownImage
  };

  // Opens the bar in the main window's place (its left and top) and runs it modally:
  // the windows visible now take no input until it closes, while playback, notices and
  // timers go on. Returns once the bar has closed.
  void OpenAt(QPoint mainTopLeft, VolumeButtons enabled);
  // The strip's client width: three transport buttons, nine narrow ones and the exit.
  int RemoteBarWidth() const;
  bool HasTitleBar() const { return titleBar_; }
  bool IsOpen() const { return loop_ != nullptr; }

  // Hints by USEHNT2 (also when the setup dialog changes it).
  void SetHintsShown(bool shown);
  // The caption: the text the main window's display shows.
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  // Handlers, connected through the guard.
  void FormShow();
  void FormResize();
  void FormClose();
  void PowBitBtnClick();
  void ViewBitBtnClick();
  void BackBitBtnClick() { emit backRequested(); }
  void NextBitBtnClick() { emit nextRequested(); }
  void PlayBitBtnClick() { emit playRequested(); }
  void PauseBitBtnClick() { emit pauseRequested(); }
  void StopBitBtnClick() { emit stopRequested(); }
  void ExitBitBtnClick();
  void DownBitBtnClick() { volume_.ReferenceLevelDown(); }
  void LeftBitBtnClick() { emit temporaryDownRequested(); }
  void RightBitBtnClick() { emit temporaryUpRequested(); }
  void UpBitBtnClick() { volume_.ReferenceLevelUp(); }
  void BarBitBtnClick();
  void FreePanelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint globalPos);

  // The controls, left to right, each named as the window names it (also its objectName).
  PictureButton* PowBitBtn = nullptr;
  QLabel* FreePanel = nullptr;
  PictureButton* ViewBitBtn = nullptr;
  PictureButton* BackBitBtn = nullptr;
  PictureButton* NextBitBtn = nullptr;
  PictureButton* PlayBitBtn = nullptr;
  PictureButton* PauseBitBtn = nullptr;
  PictureButton* StopBitBtn = nullptr;
  PictureButton* ExitBitBtn = nullptr;
  PictureButton* DownBitBtn = nullptr;
  PictureButton* LeftBitBtn = nullptr;
  PictureButton* RightBitBtn = nullptr;
  PictureButton* UpBitBtn = nullptr;
  PictureButton* BarBitBtn = nullptr;

 signals:
  // The clicks of the main window's transport and power buttons, of the volume window's
  // temporary steps and of the play list window's CloseBitBtn; playListShowRequested
  // shows and raises the play list window (without its auto-close timer).
  void backRequested();
  void nextRequested();
  void playRequested();
  void pauseRequested();
  void stopRequested();
  void powerRequested();
  void temporaryDownRequested();
  void temporaryUpRequested();
  void playListShowRequested();
  void playListCloseRequested();
  // The bar has closed, whatever closed it: the main window comes back.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void ConnectControls();
  void FormCreate();
  void FreePanelMouseDown(Qt::MouseButton button, QPoint globalPos);
  bool MayDrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;
  void FollowMouse(QPoint globalPos);
  void PlaceAt(QPoint topLeft);
  void SetTitleBar(bool on);
  void SetClientSize(int width, int height);
  void KeepAboveOthers(bool above);

  AppState& st_;
  VolumeControl& volume_;
  bool titleBar_ = true;
  QEventLoop* loop_ = nullptr;
};

}  // namespace lyran
