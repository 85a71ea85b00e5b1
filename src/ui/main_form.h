// TMainForm: the main window, the small borderless bar. It shows the display panel, the
// mode letter and the buttons, handles its window-level controls (mode and order
// switches, exit, minimise, title bar, drag) and is the player's MainView. Created first
// at start; closing it ends the program. UI thread only.
#pragma once

#include <QHash>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/placement.h"
#include "player/ports.h"
#include "player/sequencer_device.h"

class QLabel;

namespace lyran {

class BevelPanel;
class HintPlacer;
class PictureBox;
class PictureButton;

class TMainForm : public QWidget, public MainView {
  Q_OBJECT
 public:
  // device may be null while the program has none: its Mode then reads NotOpen.
  TMainForm(AppState& st, SequencerDevice* device, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The creation handler: hints, body design, directories, settings, always-in-front,
  // hints, mode letter and placement, in that order. programDir ends in "/";
  // parameters are the command line's (CP932).
  void FormCreate(const std::string& programDir, const std::vector<std::string>& parameters);

  // MainView
  void ShowDisplayText(const std::string& cp932Text, int kind) override;
  void ClearDisplayCaption() override;
  void ShowIntroPlayEnd() override;
  void ShowModeLetter() override;
  void SetPlayPicture(bool on) override;
  void SetPausePicture(bool on) override;
  void ShowVolumeImages(bool visible) override;
  bool VolumeImagesVisible() const override;

  // Window-level settings that the setup dialog changes while the program runs.
  void SetShowHints(bool show);
  void SetStayOnTop(bool onTop);
  // Sets ModeImage's hint (" NOR", " NEW", " RND"); it shows whatever SetShowHints says.
  void SetOrderHint(const QString& hint);
  bool HasTitleBar() const { return titleBar_; }

  // Handlers of the window's own controls.
  void DispPanelClick();
  void InfoLabelMouseDown(Qt::MouseButton button);
  void PowBitBtnClick();
  void IcoBitBtnClick();
  void BarBitBtnClick();
  void Panel3MouseDown(Qt::MouseButton button, QPoint globalPos);
  void ModeImageClick();
  void ModeImageMouseDown(Qt::MouseButton button);

  // Where later parts plug in: the play list window for DispPanelClick; the setup
  // dialog's mode radio buttons and order speed buttons, told of every switch.
  void SetShowPlayListWindow(std::function<void()> show) { showPlayListWindow_ = std::move(show); }
  void SetPlayModeSwitched(std::function<void(int)> switched) { playModeSwitched_ = std::move(switched); }
  void SetOrderModeSwitched(std::function<void(int)> switched) { orderModeSwitched_ = std::move(switched); }
  // The volume device search and the automatic start, which FormCreate runs at their
  // places in its sequence.
  void SetCreationSteps(std::function<void()> findVolumeDevice, std::function<void()> armAutoStart) {
    findVolumeDevice_ = std::move(findVolumeDevice);
    armAutoStart_ = std::move(armAutoStart);
  }

  // The controls other parts click or listen to: the transport buttons, SetUpBitBtn and
  // IcoBitBtn (rightPressed), and the volume pictures (ControlEvents::Of(...)->clicked).
  PictureButton* Button(const char* name) const;
  PictureBox* Picture(const char* name) const;

  // Puts the window where ReadPositionFile's answer says, on the primary screen.
  void PlaceOnScreen(bool savedPlace);

 signals:
  // The text that ShowDisplayText shows, for the remote bar's caption.
  void remoteCaptionChanged(const QString& caption);
  // The window was closed: the program ends.
  void closed();
  // The bar has shown a change of the player: a display text, an emptied display, a
  // button picture or the volume pictures (the desktop's player controls follow it).
  void playerShown();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void ConnectControls();
  void ApplyBodyLayout(const BodyLayout& layout);
  void ApplyWindowFlags();
  void SetTitleBar(bool on);
  void ApplyHints();
  void SetHint(QWidget* control, const QString& hint);
  void SetDisplayKind(int kind);
  void ReplayWhenPlaying();
  DeviceMode Mode() const;
  void StepOrderMode(int step);
  void RestoreFromMinimised();
  QPoint ScreenOrigin() const;

  // Steps 8 and 12 of the creation, given by SetCreationSteps.
  void FindVolumeDeviceStep();
  void ArmAutoStart();

  AppState& st_;
  SequencerDevice* device_;
  HintPlacer* hintPlacer_ = nullptr;

  BevelPanel* panel1_ = nullptr;
  PictureBox* sideL_ = nullptr;
  PictureBox* sideR_ = nullptr;
  QLabel* dispPanel_ = nullptr;
  QLabel* infoLabel_ = nullptr;
  PictureBox* modeImage_ = nullptr;
  std::vector<PictureBox*> volumeImages_;

  QHash<QWidget*, QString> hints_;
  bool showHints_ = true;
  bool titleBar_ = false;
  bool stayOnTop_ = false;

  bool dragging_ = false;
  QPoint dragOffset_;

  std::function<void()> showPlayListWindow_;
  std::function<void(int)> playModeSwitched_;
  std::function<void(int)> orderModeSwitched_;
  std::function<void()> findVolumeDevice_;
  std::function<void()> armAutoStart_;
};

}  // namespace lyran
