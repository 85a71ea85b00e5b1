// TViewDlg: the play list window: the lines of the current run with the current song
// selected, a jump to another song, Back and Next, the current song's TXT and DOC
// documents, the width bar, the saved position and the auto-close timer. The song
// start and the transport write to it through the PlayListView port. UI thread only.
#pragma once

#include <QWidget>

#include "core/app_state.h"
#include "player/doc_tool.h"
#include "player/ports.h"

class QLabel;
class QListView;
class QPushButton;
class QScrollBar;

namespace lyran {

class FramedPlacement;
class QtTimer;
class QueueLinesModel;
class Transport;

class TViewDlg : public QWidget, public PlayListView {
  Q_OBJECT
 public:
  // The transport's run says where the run stands; its choice of a row is the window's.
  TViewDlg(AppState& st, Transport& transport, Launcher& launcher, QWidget* parent = nullptr);

  // Hints of the window's panel, by USEHNT2 (also when the setup dialog changes it).
  void SetHintsShown(bool shown);
  // The list's font by USEFONT and FONTSIZ (also when the setup dialog changes them).
  void ApplyListFont();
  // "LYRAN95 for Linux" and the version.
  static QString VersionLine();

  // PlayListView
  void ClearLines() override;
  void ShowQueueLines(const StringList& queue, QueueLineForm form) override;
  void SetCaption(const std::string& cp932Caption) override;
  void SetPositionText(const std::string& text) override;
  void SelectRow(int row) override;
  void SetDocumentButtons(bool txt, bool doc) override;
  void ShowAndRaise() override;
  void HideWindow() override { hide(); }
  // The window stays whole on the screen: a place saved at another screen size or
  // scale is moved in, the window never made smaller.
  void MoveTo(int left, int top) override;
  void SetWidthBar(int position) override;
  void ArmCloseTimer(int milliseconds) override;
  void DisableCloseTimer() override;

  // Handlers, connected through the guard; a handler that fires another control's click
  // calls that handler.
  void HSizeScrollBarChange(int position);
  void ViewListBoxDblClick();
  void SelBitBtnClick();
  void QuikBitBtnClick();
  void UpBitBtnClick();
  void DownBitBtnClick();
  void TxtBitBtnClick();
  void DocBitBtnClick();
  void PosMemBitBtnClick();
  void CloseBitBtnClick();
  void CloseTimerTimer();

  // The controls, each named as the window names it (also its objectName).
  QWidget* ViewPanel = nullptr;
  // Rows made when shown, from the queue's own lines (QueueLinesModel).
  QListView* ViewListBox = nullptr;
  QLabel* SelMidiPanel = nullptr;
  QPushButton* SelBitBtn = nullptr;
  QPushButton* QuikBitBtn = nullptr;
  QPushButton* UpBitBtn = nullptr;
  QPushButton* DownBitBtn = nullptr;
  QPushButton* TxtBitBtn = nullptr;
  QPushButton* DocBitBtn = nullptr;
  QScrollBar* HSizeScrollBar = nullptr;
  QPushButton* PosMemBitBtn = nullptr;
  QPushButton* CloseBitBtn = nullptr;
  QLabel* VersionLabel = nullptr;
  QtTimer* CloseTimer = nullptr;

 signals:
  // Up and Down fire the main window's BackBitBtn and NextBitBtn; the program's wiring
  // connects these to those buttons' click.
  void backRequested();
  void nextRequested();

 private:
  void BuildControls();
  void ConnectControls();
  void FormCreate();
  void OpenDocument(const char* extension, QPushButton* button);
  int SelectedRow() const;
  void KeepOnScreenNow();

  AppState& st_;
  Transport& transport_;
  Launcher& launcher_;
  QueueLinesModel* lines_ = nullptr;
  FramedPlacement* keepOnScreen_ = nullptr;
};

}  // namespace lyran
