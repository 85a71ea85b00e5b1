// The setup dialog's list pages "リスト０編集" and "リスト１編集": one class built twice
// with the list number as parameter. The page holds the title list, the fields of the
// current entry, the editing and adding buttons, audition and the document buttons; the
// list editor does the work and the page shows what it asks. A member is named as the
// control of list 0 is, without its digit (NameEdit is Name0Edit / Name1Edit); the
// objectName carries the digit. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "playlist/list_editor.h"
#include "playlist/list_page_view.h"
#include "player/loudness_leveler.h"
#include "ui/loudness_wait_dialog.h"
#include "ui/message_box.h"
#include "ui/setup_context.h"
#include "ui/setup_section.h"
#include "ui/wait_progress.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace lyran {

class RadioGroup;

class ListPage : public SetupPage, public ListPageView {
  Q_OBJECT
 public:
  ListPage(SetupContext& ctx, int list, QWidget* window);

  QString Caption() const override;
  void Fill(FillStep) override {}
  void ApplyListFont(const QFont& font) override;
  // LyranSetClick for this page: the fields emptied, the list read again.
  void PageShown() override;

  int List() const { return editor_.List(); }
  ListEditor& Editor() { return editor_; }

  // The handlers the page keeps itself; the others are the editor's.
  void NameEditMouseDown(QEvent* press);
  void PathEditMouseDown();
  void PathEditMouseUp();
  void TxtButtonClick();
  void DocButtonClick();
  void MonButtonClick();

  // The meters the volume measurement (音量測定) renders with; until given, its button
  // stays disabled.
  void UseLoudnessMeters(LoudnessMeters& meters);
  LoudnessWaitDialog& WaitDialog() { return loudnessWait_; }

  // ListPageView
  void ShowTitles(const std::vector<std::string>& titles) override;
  void ReplaceTitle(int row, const std::string& title) override;
  void RemoveTitle(int row) override;
  int CurrentRow() const override;
  std::vector<int> SelectedRows() const override;
  std::string NameText() const override;
  void SetNameText(const std::string& text) override;
  std::string PathText() const override;
  void SetPathText(const std::string& text) override;
  int PreferenceIndex() const override;
  void SetPreferenceIndex(int index) override;
  int VolumeBarPosition() const override;
  void SetVolumeBarPosition(int position) override;
  void SetVolumeText(const std::string& text) override;
  void SetDocumentButtons(bool txtEnabled, bool docEnabled) override;
  std::optional<std::string> ChooseMidiFile(const std::string& title, const std::string& startDir) override;
  void ChooseDirectory() override;

  QListWidget* ListListBox;
  QLineEdit* NameEdit;
  QLineEdit* PathEdit;
  RadioGroup* FeelRadioGroup;
  QScrollBar* VolScrollBar;
  QLabel* VolPanel;
  QPushButton* EditButton;
  QPushButton* DelButton;
  QPushButton* CtrlButton;
  QPushButton* MoveBitBtn;
  QPushButton* CopyBitBtn;
  QPushButton* TxtButton;
  QPushButton* DocButton;
  QPushButton* ManButton;
  QPushButton* AutoButton;
  QPushButton* MonButton;
  QPushButton* MeasureButton;

 signals:
  // 試聴する: the path plays alone at once (CP932).
  void auditionRequested(const std::string& path);
  // TXT閲覧 / DOC閲覧: the document tool opens the document (CP932).
  void documentRequested(const std::string& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void ConnectControls();
  QString Named(const char* pattern) const;

  SetupContext& ctx_;
  QWidget* window_;
  const int list_;
  QtMessagePort messages_;
  WaitProgress progress_;
  ListEditor editor_;
  LoudnessWaitDialog loudnessWait_;
  std::unique_ptr<LoudnessLeveler> leveler_;
  bool noDropCursor_ = false;
  std::string nameShown_;   // what the editor last put into NameEdit (CP932)
  std::string pathShown_;   // and into PathEdit
};

}  // namespace lyran
