// ListEditor: the logic of one list page of the setup dialog, for list 0 or list 1 (the
// two pages are the same code with the list number as parameter): loading the list for
// editing, the title click, writing an entry back, deleting, ageing the new-song marks,
// copying and moving entries to the other list, and adding songs by hand or from a
// directory. The page forwards its controls' events to the handlers below and shows what
// the editor asks of it through ListPageView. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/message_port.h"
#include "playlist/list_page_view.h"
#include "playlist/progress_port.h"
#include "playlist/song_leveler.h"

namespace lyran {

class ListEditor {
 public:
  ListEditor(AppState& st, int list, ListPageView& view, MessagePort& messages, ProgressPort& progress);

  int List() const { return list_; }
  int OtherList() const { return 1 - list_; }

  // The page was chosen in the notebook (LyranSetClick): empty fields, then the list is
  // read into the working list and the title list. A list file that is there but cannot
  // be read throws; until a later load succeeds, nothing of this page writes the file.
  void PageChosen();
  // List0ListBoxClick: the current entry's fields and document buttons. A PreferenceRank
  // or AutoVolume that is not a number throws after the fields before it were shown.
  void ListBoxClick();
  // Vol0ScrollBarChange: the panel shows the bar's offset.
  void VolScrollBarChange(int position);
  // Edit0ButtonClick (修正): the fields back into the current entry, the file rewritten.
  void EditButtonClick();
  // Del0ButtonClick (削除): the selected entries deleted, the file rewritten once.
  void DelButtonClick();
  // Ctrl0ButtonClick (!CTRL): every "!1 " becomes "!2 ", "!2 " "!3 ", "!3 " goes; the
  // file is rewritten and read again.
  void CtrlButtonClick();
  // Copy0BitBtnClick (複写): the selected entries' lines appended to the other list's
  // file (created when missing).
  void CopyBitBtnClick();
  // Move0BitBtnClick (移動): the copy, then the delete, then the file rewritten again.
  void MoveBitBtnClick();
  // Man0ButtonClick (手動追加): one chosen file added as a new entry.
  void ManButtonClick();
  // Auto0ButtonClick (自動追加): every MIDI file of a chosen directory that the list does
  // not hold yet; the count is told when done, and the files that could not be added are
  // listed after it.
  void AutoButtonClick();

  // Measure0Button (音量測定): the selected entries, or all of them when none is
  // selected, get the offsets the leveler measures for them; only their AutoVolume
  // changes, the file is rewritten, and the files that could not be measured are named.
  // Nothing without a leveler.
  void MeasureButtonClick();
  void SetLeveler(SongLeveler* leveler) { leveler_ = leveler; }

  // The directory dialog, then the directory's MIDI files into the scanned paths; 0
  // when the user cancels.
  int ScanMidiDirectory();

 private:
  void LoadForEdit();
  void Save();
  void RequireLoaded() const;
  const std::string& StartDirectory() const;
  std::vector<int> SelectedLines() const;
  void DeleteSelected(const std::vector<int>& rows);
  void ShowSkipped();
  void ShowFailures(const std::string& head, const std::vector<std::string>& failures);

  AppState& st_;
  const int list_;
  ListPageView& view_;
  MessagePort& messages_;
  ProgressPort& progress_;
  SongLeveler* leveler_ = nullptr;
  std::vector<std::string> titles_;    // what the title list shows, item i = working line i
  bool loaded_ = false;                // the last load of this list read its file (or found none)
  std::vector<std::string> scanned_;   // paths the last directory scan found
  std::vector<std::string> skipped_;   // messages on the files the last auto add left out
};

}  // namespace lyran
