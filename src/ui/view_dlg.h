// TViewDlg: the play list window: the lines of the current run with the current song
// selected, a jump to another song, Back and Next, the current song's TXT and DOC
// documents, the width bar, the saved position and the auto-close timer. The song
// start and the transport write to it through the PlayListView port. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/app_state.h"
#include "player/doc_tool.h"
#include "player/ports.h"
#include "player/sequencer_device.h"

class QAbstractButton;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace lyran {

class QtTimer;

class TViewDlg : public QWidget, public PlayListView {
  Q_OBJECT
 public:
  TViewDlg(AppState& st, SequencerDevice& device, Launcher& launcher, QWidget* parent = nullptr);

  // The main window's BackBitBtn and NextBitBtn, which the step buttons click.
  void SetMainButtons(QAbstractButton* back, QAbstractButton* next);
  // Hints of the window's panel, by USEHNT2 (also when the setup dialog changes it).
  void SetHintsShown(bool shown);
  // The list's font by USEFONT and FONTSIZ (also when the setup dialog changes them).
  void ApplyListFont();
  // "LYRAN95 for Linux" and the version.
  static QString VersionLine();

  // PlayListView
  void ClearLines() override;
  void AddLine(const std::string& cp932Line) override;
  void SetCaption(const std::string& cp932Caption) override;
  void SetPositionText(const std::string& text) override;
  void SelectRow(int row) override;
  void SetDocumentButtons(bool txt, bool doc) override;
  void ShowAndRaise() override;
  void HideWindow() override { hide(); }
  void MoveTo(int left, int top) override { move(left, top); }
  void SetWidthBar(int position) override;
  void ArmCloseTimer(int milliseconds) override;
  void DisableCloseTimer() override;

 private:
  void BuildControls();
  void FormCreate();
  // Handlers; the ones clicked by other handlers are plain calls inside one guard.
  void HSizeScrollBarChange(int position);
  void ViewListBoxDblClick();
  void SelBitBtnClick();
  void QuikBitBtnClick();
  void UpBitBtnClick();
  void DownBitBtnClick();
  void DocumentClick(const char* extension, QPushButton* button);
  void PosMemBitBtnClick();
  void CloseBitBtnClick();
  void CloseTimerTimer();
  // Guarded handler bodies.
  void Sel();
  void Close();

  AppState& st_;
  SequencerDevice& device_;
  Launcher& launcher_;
  QPointer<QAbstractButton> backButton_;
  QPointer<QAbstractButton> nextButton_;
  QWidget* viewPanel_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* selMidi_ = nullptr;
  QPushButton* sel_ = nullptr;
  QPushButton* quick_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* txt_ = nullptr;
  QPushButton* doc_ = nullptr;
  QScrollBar* hSize_ = nullptr;
  QPushButton* posMem_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* version_ = nullptr;
  QtTimer* closeTimer_ = nullptr;
};

}  // namespace lyran
