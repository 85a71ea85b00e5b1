/*
 * Carries out the commands of a list page on three parallel sequences: the working list
 * st_.EditListBox, titles_ and the titles shown in the view. Item i must mean the same song in all
 * three, so a handler either changes them together or saves and loads the list again. LoadForEdit
 * sets loaded_, and Save refuses to write without it, so a list that failed to load cannot replace
 * its file. Failures on single files are collected as texts and shown together at the end.
 */
#include "playlist/list_editor.h"

#include <algorithm>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"
#include "core/scope_exit.h"
#include "playlist/document_path.h"
#include "playlist/entry_line.h"
#include "playlist/list_entry.h"
#include "playlist/list_loader.h"
#include "playlist/list_offsets.h"
#include "playlist/midi_directory.h"
#include "playlist/midi_title.h"
#include "playlist/scanned_file_adder.h"

namespace lyran {
namespace {

// The texts of the list pages, converted to CP932 once.
struct Texts {
  std::string fileDialogTitle = Sjis("ＭＩＤＩファイルを選択してください");
  std::string autoAddDone = Sjis("ＭＩＤＩデータの自動追加を完了し ");
  std::string autoAddSongs = Sjis(" 曲を追加しました");
  std::string skippedHead = Sjis("次のファイルは追加できませんでした（");
  std::string skippedCount = Sjis(" 件）");
  std::string skippedMore = Sjis("ほか ");
  std::string skippedMoreTail = Sjis(" 件");
  std::string notMeasuredHead = Sjis("次のファイルは音量を測れませんでした（");
  std::string noCp932 = Sjis("名前をシフトJISで表せないため、リストに登録できません: ");
};
const Texts& Text() {
  static const Texts texts;
  return texts;
}

// A skipped-files box lists this many; the count says how many more there were.
constexpr std::size_t kSkippedShown = 20;

// The new-song mark after one press of !CTRL; each test sees what the one before left.
void AgeMark(std::string& line) {
  if (line.rfind("!3 ", 0) == 0) line.erase(0, 3);
  if (line.rfind("!2 ", 0) == 0) line.replace(0, 3, "!3 ");
  if (line.rfind("!1 ", 0) == 0) line.replace(0, 3, "!2 ");
}

// The editor reads both numbers strictly: text that is not a number is an error.
int EditorNumber(std::string_view field) { return PreferenceRankValue(field); }

}  // namespace

// Any list number but 0 counts as 1, which keeps OtherList within 0 and 1.
ListEditor::ListEditor(AppState& st, int list, ListPageView& view, MessagePort& messages, ProgressPort& progress)
    : st_(st), list_(list == 0 ? 0 : 1), view_(view), messages_(messages), progress_(progress) {}

// Reads the file into the working list and titles_, then shows the titles. The flag is dropped
// first and set only after the loader returns, so an exception on the way leaves the page unable
// to write.
void ListEditor::LoadForEdit() {
  // The loader's notice of rejected lines comes when the titles are in the list already.
  struct TitlesFirst : MessagePort {
    // Holds titles_ by reference, so a notice raised during the load shows the titles as they
    // stand at that moment, not as they were before it.
    TitlesFirst(ListPageView& view, const std::vector<std::string>& titles, MessagePort& messages)
        : view(view), titles(titles), messages(messages) {}
    void ShowMessage(const std::string& text) override {
      view.ShowTitles(titles);
      messages.ShowMessage(text);
    }
    ListPageView& view;
    const std::vector<std::string>& titles;
    MessagePort& messages;
  } notices(view_, titles_, messages_);
  loaded_ = false;
  try {
    LoadListForEdit(st_, list_, titles_, notices);
  } catch (...) {
    view_.ShowTitles(titles_);   // emptied with the working list
    throw;
  }
  loaded_ = true;
  view_.ShowTitles(titles_);
}

void ListEditor::RequireLoaded() const {
  if (!loaded_)
    throw std::runtime_error("リストファイル「" + Cp932ToUtf8(st_.ListFile(list_)) +
                             "」は読み込めなかったので、書き込みません");
}

void ListEditor::Save() {
  RequireLoaded();
  st_.EditListBox.SaveToFile(st_.ListFile(list_));
}

const std::string& ListEditor::StartDirectory() const {
  return list_ == 0 ? st_.settings.LST0DIR : st_.settings.LST1DIR;
}

// The selected items that have a working-list line, ascending.
std::vector<int> ListEditor::SelectedLines() const {
  std::vector<int> rows = view_.SelectedRows();
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::erase_if(rows, [this](int row) { return row < 0 || row >= st_.EditListBox.Count(); });
  return rows;
}

void ListEditor::PageChosen() {
  view_.SetNameText("");
  view_.SetPathText("");
  view_.SetPreferenceIndex(-1);
  view_.SetVolumeBarPosition(0);
  view_.SetVolumeText("+0");
  view_.SetDocumentButtons(false, false);
  LoadForEdit();
}

// Shows the stored fields of the current line. The number checks come in the order of the fields,
// so a bad rank throws before the volume controls and document buttons are touched.
void ListEditor::ListBoxClick() {
  const int row = view_.CurrentRow();
  if (row < 0 || row >= st_.EditListBox.Count()) return;
  PlayListEntry entry;
  ParseListLine(st_.EditListBox[row], entry);
  view_.SetNameText(entry.Title);
  view_.SetPathText(entry.Path);

  const int rank = EditorNumber(entry.PreferenceRank);
  // The view has indexes 0 to 3 and -1 for no choice, so a stored rank of 7 shows as 3 and -4 as
  // -1.
  view_.SetPreferenceIndex(rank < 0 ? -1 : std::min(rank, 3));
  const int volume = EditorNumber(entry.AutoVolume);
  // The bar stops at its ends while the text keeps the stored value: "+8" puts the bar at 5 and
  // still reads "+8".
  view_.SetVolumeBarPosition(std::clamp(volume, -5, 5));
  view_.SetVolumeText(entry.AutoVolume);

  const bool txt = DocumentExists(entry.Path, "TXT");
  const bool doc = DocumentExists(entry.Path, "DOC");
  if (txt) st_.ListTxtPath = DocumentPath(entry.Path, "TXT");
  if (doc) st_.ListDocPath = DocumentPath(entry.Path, "DOC");
  view_.SetDocumentButtons(txt, doc);
}

void ListEditor::VolScrollBarChange(int position) { view_.SetVolumeText(FormatAutoVolume(position)); }

// Rebuilds the current line from the page's fields. The volume comes from the bar, not from the
// text beside it, and an empty name leaves the entry as it was.
void ListEditor::EditButtonClick() {
  const int row = view_.CurrentRow();
  if (row < 0 || row >= st_.EditListBox.Count()) return;
  const std::string name = WithoutControlBytes(view_.NameText());
  if (name.empty()) return;
  // A TAB or line break typed or pasted into a field would break the line at the next load.
  const std::string path = WithoutControlBytes(view_.PathText());
  auto line = FitEntryLine(name, path, FormatAutoVolume(view_.VolumeBarPosition()),
                           std::to_string(view_.PreferenceIndex()));
  if (!line) {
    messages_.ShowMessage(PathTooLongMessage(path));
    return;
  }
  // The title is taken back out of the finished line because FitEntryLine may have cut it; the
  // list then shows what the next load will show.
  PlayListEntry entry;
  ParseListLine(*line, entry);
  titles_[static_cast<std::size_t>(row)] = entry.Title;
  view_.ReplaceTitle(row, entry.Title);
  st_.EditListBox.Put(row, *line);
  Save();

  view_.SetNameText("");
  view_.SetPathText("");
  view_.SetVolumeText("");
  view_.SetVolumeBarPosition(0);
  view_.SetPreferenceIndex(-1);
}

// Needs ascending rows without duplicates and deletes from the end. For rows 1 and 3, removing 3
// first leaves 1 valid; removing 1 first would shift the old row 3 to 2 and delete the wrong song.
// The caller saves afterwards.
void ListEditor::DeleteSelected(const std::vector<int>& rows) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    st_.EditListBox.Delete(*it);
    titles_.erase(titles_.begin() + *it);
    view_.RemoveTitle(*it);
  }
  view_.SetNameText("");
  view_.SetPathText("");
}

void ListEditor::DelButtonClick() {
  const std::vector<int> rows = SelectedLines();
  if (rows.empty()) return;
  RequireLoaded();
  DeleteSelected(rows);
  Save();
}

// The marks are part of the titles, so the list is loaded again after the save to bring titles_
// and the view up to date.
void ListEditor::CtrlButtonClick() {
  RequireLoaded();
  for (int i = 0; i < st_.EditListBox.Count(); ++i) {
    std::string line(st_.EditListBox[i]);
    AgeMark(line);
    st_.EditListBox.Put(i, line);
  }
  Save();
  LoadForEdit();
}

// Needs no successful load of this page's file, because it only appends to the other list's file
// and leaves this one alone.
void ListEditor::CopyBitBtnClick() {
  const std::vector<int> rows = SelectedLines();
  if (rows.empty()) return;
  std::string text;
  for (int row : rows) {
    text += st_.EditListBox[row];
    text += "\r\n";
  }
  AppendToFile(st_.ListFile(OtherList()), text);
}

void ListEditor::MoveBitBtnClick() {
  const std::vector<int> rows = SelectedLines();
  if (rows.empty()) return;
  // Checked before the copy: if this list could not be saved, the songs would end up in the other
  // list without leaving this one.
  RequireLoaded();
  // Copying before deleting means that an exception while appending leaves the entries in this
  // list.
  CopyBitBtnClick();
  DeleteSelected(rows);
  Save();
  Save();
}

void ListEditor::ManButtonClick() {
  RequireLoaded();
  const auto chosen = view_.ChooseMidiFile(Text().fileDialogTitle, StartDirectory());
  if (!chosen) return;
  // The dialog gives UTF-8 while list lines are CP932. A name with characters outside CP932 has no
  // path that could be stored, so it is refused here.
  const auto path = Utf8ToCp932(*chosen);
  if (!path) {
    messages_.ShowMessage(Text().noCp932 + Sjis(*chosen));
    return;
  }
  if (auto problem = ListPathProblem(*path)) {
    messages_.ShowMessage(*problem);
    return;
  }
  // The new line starts with the newest mark, a neutral offset and rank 1. Those two fields and
  // the tabs take 6 bytes, so a path of 250 to 255 bytes passes ListPathProblem and is still
  // refused by the test below.
  auto line = FitEntryLine("!1 " + ReadMidiTitle(*path), *path, "+0", "1");
  if (!line) {
    messages_.ShowMessage(PathTooLongMessage(*path));
    return;
  }
  st_.EditListBox.Add(*line);
  Save();
  LoadForEdit();
}

// Both results are emptied before the cancel test, so a cancelled dialog cannot bring back
// messages from an earlier scan. A return of 0 can also mean that the directory gave no usable
// file; skipped_ may then hold the reasons.
int ListEditor::ScanMidiDirectory() {
  st_.DirectoryChoice = StartDirectory();
  view_.ChooseDirectory();
  scanned_.clear();
  skipped_.clear();
  if (st_.DirectoryChoice.empty()) return 0;
  progress_.Begin();
  ScopeExit end([this] { progress_.End(); });
  MidiDirectoryScan scan = ScanMidiFiles(st_.DirectoryChoice);
  scanned_ = std::move(scan.paths);
  skipped_ = std::move(scan.skipped);
  return static_cast<int>(scanned_.size());
}

void ListEditor::AutoButtonClick() {
  RequireLoaded();
  const int total = ScanMidiDirectory();
  if (total == 0) {
    ShowSkipped();
    return;
  }
  int added = 0;
  {
    // The guard ends the progress display when this block is left, also by an exception, and so
    // before the reload and the message boxes that follow.
    progress_.Begin();
    ScopeExit end([this] { progress_.End(); });
    progress_.Show(0, total);
    ScannedFileAdder adder(st_.EditListBox);
    for (int i = 0; i < total; ++i) {
      const std::string& path = scanned_[static_cast<std::size_t>(i)];
      // One unreadable file must not stop the run: its UTF-8 error text is converted to CP932 and
      // joins the messages from the scan. Exceptions of other types still end the whole command.
      try {
        if (adder.AddScannedFile(path)) ++added;
      } catch (const std::runtime_error& error) {
        skipped_.push_back(Sjis(error.what()));
      }
      progress_.Show(i + 1, total);
    }
    // Has to come before Save, which writes the working list that the adder was given.
    adder.Commit();
    Save();
  }
  LoadForEdit();
  messages_.ShowMessage(Text().autoAddDone + std::to_string(added) + Text().autoAddSongs);
  ShowSkipped();
}

void ListEditor::ShowSkipped() { ShowFailures(Text().skippedHead, skipped_); }

// With 23 failures the box gives the count 23, the first 20 texts and a last line for the
// remaining 3. No failures means no box.
void ListEditor::ShowFailures(const std::string& head, const std::vector<std::string>& failures) {
  if (failures.empty()) return;
  std::string text = head + std::to_string(failures.size()) + Text().skippedCount;
  for (std::size_t i = 0; i < failures.size() && i < kSkippedShown; ++i) text += "\r\n" + failures[i];
  if (failures.size() > kSkippedShown)
    text += "\r\n" + Text().skippedMore + std::to_string(failures.size() - kSkippedShown) + Text().skippedMoreTail;
  messages_.ShowMessage(text);
}

void ListEditor::MeasureButtonClick() {
  if (!leveler_ || st_.EditListBox.Count() == 0) return;
  RequireLoaded();
  std::vector<int> rows = SelectedLines();
  if (rows.empty())
    for (int i = 0; i < st_.EditListBox.Count(); ++i) rows.push_back(i);
  // Copies of the lines are kept so that each can be compared with the working list once the
  // measuring is done.
  std::vector<std::string> lines, paths;
  for (int row : rows) {
    lines.emplace_back(st_.EditListBox[row]);
    PlayListEntry entry;
    ParseListLine(lines.back(), entry);
    paths.push_back(entry.Path);
  }
  const LevelingOutcome outcome = leveler_->Level(paths);
  bool changed = false;
  for (std::size_t i = 0; i < rows.size() && i < outcome.offsets.size(); ++i) {
    const int row = rows[i];
    // A line that changed meanwhile is no longer the one measured.
    if (!outcome.offsets[i] || row >= st_.EditListBox.Count() || st_.EditListBox[row] != lines[i]) continue;
    const std::string line = WithAutoVolume(lines[i], *outcome.offsets[i]);
    // An offset equal to the stored one leaves `changed` alone, so the file is not rewritten when
    // nothing differs.
    if (line == lines[i]) continue;
    st_.EditListBox.Put(row, line);
    changed = true;
    // The open fields belong to the current entry only. Without this update a later press of the
    // edit button would write the old bar position back over the measured offset.
    if (row == view_.CurrentRow()) {
      PlayListEntry entry;
      ParseListLine(line, entry);
      view_.SetVolumeBarPosition(std::clamp(AutoVolumeValue(entry.AutoVolume), -5, 5));
      view_.SetVolumeText(entry.AutoVolume);
    }
  }
  if (changed) Save();
  ShowFailures(Text().notMeasuredHead, outcome.failed);
}

}  // namespace lyran
