// ListPageView: a list page of the setup dialog ("リスト０編集", "リスト１編集") as the list
// editor sees it: the title list, the fields of the current entry, the document buttons
// and the two dialogs of the add buttons. All texts are CP932 unless a comment says
// otherwise. Setting a control in code runs no editor handler, except that moving the
// volume bar runs its change handler as a user's move does. ui/ implements it, tests
// fake it. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lyran {

class ListPageView {
 public:
  virtual ~ListPageView() = default;

  // The title list (List0ListBox): item i is line i of the working list.
  virtual void ShowTitles(const std::vector<std::string>& titles) = 0;   // all items anew
  virtual void ReplaceTitle(int row, const std::string& title) = 0;
  virtual void RemoveTitle(int row) = 0;
  // The focused item (the one last clicked), -1 when there is none.
  virtual int CurrentRow() const = 0;
  // The selected items, ascending.
  virtual std::vector<int> SelectedRows() const = 0;

  // The fields: Name0Edit, Path0Edit, Feel0RadioGroup (0..3 for L M S R, -1 for none
  // selected), Vol0ScrollBar (-5..5) and Vol0Panel.
  virtual std::string NameText() const = 0;
  virtual void SetNameText(const std::string& text) = 0;
  virtual std::string PathText() const = 0;
  virtual void SetPathText(const std::string& text) = 0;
  virtual int PreferenceIndex() const = 0;
  virtual void SetPreferenceIndex(int index) = 0;
  virtual int VolumeBarPosition() const = 0;
  // When the bar actually moves, its change handler (ListEditor::VolScrollBarChange)
  // runs before this returns.
  virtual void SetVolumeBarPosition(int position) = 0;
  virtual void SetVolumeText(const std::string& text) = 0;

  // TxtButton0 and DocButton0.
  virtual void SetDocumentButtons(bool txtEnabled, bool docEnabled) = 0;

  // The file dialog of the manual add, modal: `title` as its caption, starting in
  // `startDir` (may be empty), filter "MIDI File(*.MID)" with letter case ignored.
  // Returns the chosen file's path as the file system names it (UTF-8), nullopt when
  // the user cancels.
  virtual std::optional<std::string> ChooseMidiFile(const std::string& title, const std::string& startDir) = 0;
  // The directory dialog (SelDirDlg), modal: it starts at AppState::DirectoryChoice and
  // leaves the chosen directory there, or an empty text when the user cancels.
  virtual void ChooseDirectory() = 0;
};

}  // namespace lyran
