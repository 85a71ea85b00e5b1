// TMainForm: the main window, the small borderless bar. It shows the display panel, the
// mode letter and the buttons, handles its window-level controls (mode and order
// switches, exit, minimise, title bar, drag) and is the player's MainView. Created first
// at start; closing it ends the program. UI thread only.
#pragma once

#include <QHash>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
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
  // A right press hides the bar and asks for the remote bar in its place.
  void IcoBitBtnMouseDown(Qt::MouseButton button);
  void BarBitBtnClick();
  void Panel3MouseDown(Qt::MouseButton button, QPoint globalPos);
  void ModeImageClick();
  void ModeImageMouseDown(Qt::MouseButton button);

  // The volume device search and the automatic start, which FormCreate runs at their
  // places in its sequence.
  void SetCreationSteps(std::function<void()> findVolumeDevice, std::function<void()> armAutoStart) {
    findVolumeDevice_ = std::move(findVolumeDevice);
    armAutoStart_ = std::move(armAutoStart);
  }

  // Puts the window where ReadPositionFile's answer says, on the primary screen.
  void PlaceOnScreen(bool savedPlace);

  // The controls, each named as the window names it (also its objectName). The
  // program's wiring connects the transport buttons, SetUpBitBtn and the volume pictures
  // (ControlEvents::Of(...)->clicked); the window connects the rest itself.
  PictureBox* SideLImage = nullptr;
  PictureBox* SideRImage = nullptr;
  BevelPanel* Panel1 = nullptr;
  BevelPanel* Panel2 = nullptr;
  BevelPanel* Panel3 = nullptr;
  BevelPanel* Panel4 = nullptr;
  BevelPanel* Panel5 = nullptr;
  PictureBox* MarkImage = nullptr;
  QLabel* DispPanel = nullptr;
  QLabel* InfoLabel = nullptr;
  PictureButton* PowBitBtn = nullptr;
  PictureButton* IcoBitBtn = nullptr;
  PictureButton* BarBitBtn = nullptr;
  PictureButton* BackBitBtn = nullptr;
  PictureButton* NextBitBtn = nullptr;
  PictureButton* PlayBitBtn = nullptr;
  PictureButton* PauseBitBtn = nullptr;
  PictureButton* StopBitBtn = nullptr;
  PictureButton* SetUpBitBtn = nullptr;
  PictureBox* VolImage = nullptr;
  PictureBox* RefDownImage = nullptr;
  PictureBox* DownImage = nullptr;
  PictureBox* UpImage = nullptr;
  PictureBox* RefUpImage = nullptr;
  PictureBox* ModeImage = nullptr;

 signals:
  // The text that ShowDisplayText shows, for the remote bar's caption.
  void remoteCaptionChanged(const QString& caption);
  // The display panel was clicked: the play list window is to be shown.
  void playListWindowRequested();
  // The mode letter or the order picture switched PLAYMOD or RNDMODE to this value,
  // for the setup dialog's mode buttons and the remote bar.
  void playModeSwitched(int playMode);
  void orderModeSwitched(int orderMode);
  // IcoBitBtn's right press hid the window: the remote bar is to open where it stood.
  void remoteBarRequested();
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
  std::array<PictureBox*, 5> VolumePictures() const;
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

  QHash<QWidget*, QString> hints_;
  bool showHints_ = true;
  bool titleBar_ = false;
  bool stayOnTop_ = false;

  bool dragging_ = false;
  QPoint dragOffset_;

  std::function<void()> findVolumeDevice_;
  std::function<void()> armAutoStart_;
};

}  // namespace lyran
