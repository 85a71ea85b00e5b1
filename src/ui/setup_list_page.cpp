/*
 * Connects the widgets of one title list page to a ListEditor in both directions. The constructor
 * builds the controls and then connects them, so nothing set while building reaches a handler.
 * Most user actions go straight to the editor, which reads and fills the controls through the
 * ListPageView methods; the document and audition buttons end in signals instead. Row numbers of
 * ListListBox also index ctx_.st.EditListBox, so the two lists must stay in step. Filling or
 * removing titles in code is kept silent, so it does not look like a choice by the user.
 */
#include "ui/setup_list_page.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/edited_cp932.h"
#include "playlist/list_entry.h"
#include "ui/error_guard.h"
#include "ui/open_dialog.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/setup_widgets.h"

namespace lyran {
namespace {

// The page's buttons, top to bottom in their column. %1 is the list's digit; the move
// and copy hints name the other list.
struct ButtonRow {
  // Names the page field that receives the button. Build writes through it and GapBefore compares
  // it, so a row can move in the table without either being touched.
  QPushButton* ListPage::*member;
  const char* name;
  const char* caption;
  // Indexed by the page's own list number: on list 0 the move button takes hint[0], which names
  // list 1 as the target.
  const char* hint[2];
};
const ButtonRow kButtons[] = {
    {&ListPage::EditButton, "Edit%1Button", "修正", {nullptr, nullptr}},
    {&ListPage::DelButton, "Del%1Button", "削除", {nullptr, nullptr}},
    {&ListPage::CtrlButton, "Ctrl%1Button", "!CTRL", {"新曲マーク(!1,!2,!3)を制御する", "新曲マーク(!1,!2,!3)を制御する"}},
    {&ListPage::MoveBitBtn, "Move%1BitBtn", "移動", {"指定した曲をリスト１に移動する", "指定した曲をリスト０に移動する"}},
    {&ListPage::CopyBitBtn, "Copy%1BitBtn", "複写", {"指定した曲をリスト１にコピーする", "指定した曲をリスト０にコピーする"}},
    {&ListPage::TxtButton, "TxtButton%1", "TXT閲覧", {"TXTファイルを閲覧する", "TXTファイルを閲覧する"}},
    {&ListPage::DocButton, "DocButton%1", "DOC閲覧", {"DOCファイルを閲覧する", "DOCファイルを閲覧する"}},
    {&ListPage::ManButton, "Man%1Button", "手動追加", {nullptr, nullptr}},
    {&ListPage::AutoButton, "Auto%1Button", "自動追加", {nullptr, nullptr}},
    {&ListPage::MonButton, "Mon%1Button", "試聴する", {nullptr, nullptr}},
    {&ListPage::MeasureButton, "Measure%1Button", "音量測定",
     {"選択した曲の音量を測って音量補正を決める", "選択した曲の音量を測って音量補正を決める"}},
};

// Where the buttons' column breaks into groups: edit, transfer, documents, adding,
// audition and the volume measurement.
bool GapBefore(QPushButton* ListPage::*member) {
  // Four breaks make five groups: three buttons, then four pairs. The button named here is the
  // first of its group, so a new button put in front of it in the table joins the group above.
  return member == &ListPage::MoveBitBtn || member == &ListPage::TxtButton || member == &ListPage::ManButton ||
         member == &ListPage::MonButton;
}

}  // namespace

// Any list number other than 0 becomes 1, which keeps the two-element hint arrays in range. The
// editor receives this page as its view before Build has created a control, so its constructor
// must not call the view methods. The messages and the progress display are declared before the
// editor and therefore exist when it takes them.
ListPage::ListPage(SetupContext& ctx, int list, QWidget* window)
    : ctx_(ctx),
      window_(window),
      list_(list == 0 ? 0 : 1),
      messages_(window),
      progress_(window, QStringLiteral("ＭＩＤＩファイルを読んでいます"), 300, 500),
      editor_(ctx.st, list_, *this, messages_, progress_),
      loudnessWait_(window) {
  setObjectName(Named("List%1Page"));
  Build();
  ConnectControls();
}

QString ListPage::Caption() const { return list_ == 0 ? QStringLiteral("リスト０編集") : QStringLiteral("リスト１編集"); }

// Puts the list's digit where the pattern has %1: "Name%1Edit" gives "Name1Edit" on list 1.
QString ListPage::Named(const char* pattern) const { return QString::fromLatin1(pattern).arg(list_); }

void ListPage::Build() {
  HintSet& hints = ctx_.hints;
  ListListBox = new QListWidget(this);
  ListListBox->setObjectName(Named("List%1ListBox"));
  ListListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListListBox->setUniformItemSizes(true);   // thousands of titles lay out at once

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(3);
  for (const ButtonRow& b : kButtons) {
    // The text from qPrintable lives only until the end of this statement, so the name has to be
    // used up within the call.
    QPushButton* button = MakeButton(this, qPrintable(Named(b.name)), b.caption, b.hint[list_], hints);
    // Fills the public field through its member pointer. Every button field is set by this loop,
    // so code that uses one, such as TxtButton below, has to come after it.
    this->*b.member = button;
    if (GapBefore(b.member)) buttons->addSpacing(6);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  // Both document buttons start disabled and wait for SetDocumentButtons; a click disables its
  // button again.
  TxtButton->setEnabled(false);
  DocButton->setEnabled(false);
  MeasureButton->setEnabled(false);   // until the program gives the meters

  NameEdit = MakeEdit(this, qPrintable(Named("Name%1Edit")));
  PathEdit = MakeEdit(this, qPrintable(Named("Path%1Edit")));
  QLabel* nameLabel = MakeLabel(this, "曲名", "曲名の編集欄", hints);
  QLabel* pathLabel = MakeLabel(this, "PATH", "この欄は表示専用です", hints);
  nameLabel->setBuddy(NameEdit);
  pathLabel->setBuddy(PathEdit);
  // The filter is what brings mouse presses on the two edits to eventFilter; without it the title
  // is not selected and the path shows no special cursor.
  NameEdit->installEventFilter(this);
  PathEdit->installEventFilter(this);

  FeelRadioGroup = new RadioGroup(
      QStringLiteral(" あなたはこの曲が? "),
      {QStringLiteral("とても好きです(L)"), QStringLiteral("普通かな?(M)"), QStringLiteral("それほどでも(S)"),
       QStringLiteral("しばらくお休み(R)")},
      2, this);
  FeelRadioGroup->setObjectName(Named("Feel%1RadioGroup"));
  hints.Add(FeelRadioGroup, QStringLiteral("再生確率（L=200/M=100/S=50/R=0%）"));

  VolScrollBar = MakeScrollBar(this, qPrintable(Named("Vol%1ScrollBar")), Qt::Horizontal, -5, 5, 1, 1,
                               "自動音量調整値の設定をする", hints);
  VolPanel = MakeNumberPanel(this, qPrintable(Named("Vol%1Panel")));
  // Written by hand because the bar's change handler is not connected yet at this point.
  VolPanel->setText(QStringLiteral("+0"));
  auto* volume = new QHBoxLayout;
  volume->addWidget(new QLabel(QStringLiteral("-5  AUTO VOL +5"), this));
  volume->addWidget(VolScrollBar, 1);
  volume->addWidget(VolPanel);

  // The list over the fields, the buttons in a column beside them.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  grid->addWidget(ListListBox, 0, 0, 1, 2);
  // The button column spans all five rows, so its height does not stretch a single field row.
  grid->addLayout(buttons, 0, 2, 5, 1);
  grid->addWidget(nameLabel, 1, 0);
  grid->addWidget(NameEdit, 1, 1);
  grid->addWidget(pathLabel, 2, 0);
  grid->addWidget(PathEdit, 2, 1);
  grid->addWidget(FeelRadioGroup, 3, 0, 1, 2);
  grid->addLayout(volume, 4, 0, 1, 2);
  // Extra height goes to the title list alone and extra width to the edits' column; labels and
  // fields keep their natural size.
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(1, 1);
}

void ListPage::ConnectControls() {
  ListEditor* e = &editor_;
  // A click on a title runs on the release; keys that move the current title run at
  // once. The press of a click moves the current title too, and is left to the release.
  ConnectGuarded(ListListBox, &QListWidget::itemClicked, window_, [e] { e->ListBoxClick(); });
  // Row -1 means that no title is current and is ignored. With an arrow key from row 3 to row 4 no
  // mouse button is down, so the editor is told at once; with a click the same signal arrives
  // during the press and itemClicked reports it later.
  ConnectGuarded(ListListBox, &QListWidget::currentRowChanged, window_, [e](int row) {
    if (row >= 0 && QApplication::mouseButtons() == Qt::NoButton) e->ListBoxClick();
  });
  ConnectGuarded(VolScrollBar, &QScrollBar::valueChanged, window_, [e](int position) { e->VolScrollBarChange(position); });
  // These buttons share one connection loop because their handlers are all ListEditor methods
  // without arguments. The three buttons connected after the loop are handled by the page itself.
  const std::pair<QPushButton*, void (ListEditor::*)()> editing[] = {
      {EditButton, &ListEditor::EditButtonClick}, {DelButton, &ListEditor::DelButtonClick},
      {CtrlButton, &ListEditor::CtrlButtonClick}, {MoveBitBtn, &ListEditor::MoveBitBtnClick},
      {CopyBitBtn, &ListEditor::CopyBitBtnClick}, {ManButton, &ListEditor::ManButtonClick},
      {AutoButton, &ListEditor::AutoButtonClick}, {MeasureButton, &ListEditor::MeasureButtonClick},
  };
  for (const auto& [button, handler] : editing) {
    // The copy "handler = handler" is needed because a structured binding cannot be captured by
    // its plain name before C++20.
    ConnectGuarded(button, &QPushButton::clicked, window_, [e, handler = handler] { (e->*handler)(); });
  }
  ConnectGuarded(TxtButton, &QPushButton::clicked, window_, [this] { TxtButtonClick(); });
  ConnectGuarded(DocButton, &QPushButton::clicked, window_, [this] { DocButtonClick(); });
  ConnectGuarded(MonButton, &QPushButton::clicked, window_, [this] { MonButtonClick(); });
}

void ListPage::ApplyListFont(const QFont& font) {
  for (QWidget* w : {static_cast<QWidget*>(ListListBox), static_cast<QWidget*>(NameEdit),
                     static_cast<QWidget*>(PathEdit)})
    w->setFont(font);
}

void ListPage::PageShown() { editor_.PageChosen(); }

// The page owns the leveler and the editor gets only a plain pointer. A second call destroys the
// former leveler on assignment, so the editor must be given the new pointer right after it. The
// button is enabled last, when a click can already find a leveler.
void ListPage::UseLoudnessMeters(LoudnessMeters& meters) {
  leveler_ = std::make_unique<LoudnessLeveler>(ctx_.st, meters, loudnessWait_);
  editor_.SetLeveler(leveler_.get());
  MeasureButton->setEnabled(true);
}

// A press on NameEdit is reported as handled, because NameEditMouseDown has already delivered it;
// passing it on would place the cursor a second time and undo the selection. Events of PathEdit
// are only watched and still reach the edit.
bool ListPage::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == NameEdit && type == QEvent::MouseButtonPress) {
    Guarded(window_, [&] { NameEditMouseDown(event); });
    return true;
  }
  if (watched == PathEdit && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
    Guarded(window_, [&] { type == QEvent::MouseButtonPress ? PathEditMouseDown() : PathEditMouseUp(); });
  }
  return SetupPage::eventFilter(watched, event);
}

// The edit's own press handling (which places the cursor) goes first, then the whole title
// is selected in the same step, so that keys typed right after the press replace it even
// when they reach the program together with the press.
void ListPage::NameEditMouseDown(QEvent* press) {
  // Calling event directly bypasses the event filters. Sending the press through the application
  // would bring it back to eventFilter and repeat without end.
  static_cast<QObject*>(NameEdit)->event(press);
  NameEdit->selectAll();
}

// The no-drop cursor while the button is down marks the path as a field to look at.
void ListPage::PathEditMouseDown() {
  // Override cursors form a stack, so each one set needs exactly one restore. With the left button
  // down, the right button down and then the left one up, the flag allows one set and one restore;
  // the later release of the right button does nothing.
  if (noDropCursor_) return;
  noDropCursor_ = true;
  QApplication::setOverrideCursor(Qt::ForbiddenCursor);
}

void ListPage::PathEditMouseUp() {
  if (!noDropCursor_) return;
  noDropCursor_ = false;
  QApplication::restoreOverrideCursor();
}

void ListPage::TxtButtonClick() {
  emit documentRequested(ctx_.st.ListTxtPath);
  TxtButton->setEnabled(false);
}

void ListPage::DocButtonClick() {
  emit documentRequested(ctx_.st.ListDocPath);
  DocButton->setEnabled(false);
}

// The row of the title list picks the stored line, from which the path is parsed. Without a
// current title, or with a row beyond the stored lines, nothing is emitted.
void ListPage::MonButtonClick() {
  const int row = CurrentRow();
  if (row < 0 || row >= ctx_.st.EditListBox.Count()) return;
  PlayListEntry entry;
  ParseListLine(ctx_.st.EditListBox[row], entry);
  emit auditionRequested(entry.Path);
}

// Filling the title list in code moves its current row without a click.
void ListPage::ShowTitles(const std::vector<std::string>& titles) {
  // Blocks only the signals of the list widget itself; its model still reports the changes, so the
  // view is updated. The block ends with the method.
  const QSignalBlocker quiet(ListListBox);
  QStringList items;
  items.reserve(static_cast<qsizetype>(titles.size()));
  for (const std::string& t : titles) items << ToQt(t);
  ListListBox->clear();
  ListListBox->addItems(items);
  // Leaves no title current after a refill, so CurrentRow gives -1 until the user chooses.
  // NoUpdate keeps this call from touching the selection.
  ListListBox->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void ListPage::ReplaceTitle(int row, const std::string& title) {
  // A row outside the list yields a null item and is ignored.
  if (QListWidgetItem* item = ListListBox->item(row)) item->setText(ToQt(title));
}

void ListPage::RemoveTitle(int row) {
  // Taking out the current title moves the current row to a neighbour, which would otherwise run
  // ListBoxClick in the middle of the editor's removal.
  const QSignalBlocker quiet(ListListBox);
  // takeItem hands the item over to the caller, so it must be deleted here. For a row outside the
  // list it returns null, and the delete does nothing.
  delete ListListBox->takeItem(row);
}

int ListPage::CurrentRow() const { return ListListBox->currentRow(); }

// The selection model gives the rows in no fixed order, so they are sorted: titles picked as 7 and
// then 2 come back as 2, 7. The result is empty when nothing is selected.
std::vector<int> ListPage::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : ListListBox->selectionModel()->selectedIndexes()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The fields give back the bytes they were given wherever the user left them as shown.
std::string ListPage::NameText() const { return EditedCp932(nameShown_, NameEdit->text().toStdString()); }
// Keeps the given bytes beside the text on show, because the edit itself holds only Unicode.
// NameText needs both, so code that fills NameEdit must come through here.
void ListPage::SetNameText(const std::string& text) {
  nameShown_ = text;
  NameEdit->setText(ToQt(text));
}
std::string ListPage::PathText() const { return EditedCp932(pathShown_, PathEdit->text().toStdString()); }
void ListPage::SetPathText(const std::string& text) {
  pathShown_ = text;
  PathEdit->setText(ToQt(text));
}
int ListPage::PreferenceIndex() const { return FeelRadioGroup->ItemIndex(); }
void ListPage::SetPreferenceIndex(int index) { FeelRadioGroup->SetItemIndex(index); }
int ListPage::VolumeBarPosition() const { return VolScrollBar->value(); }
// No signal is blocked here: a value that differs from the present one also runs the editor's
// VolScrollBarChange, while an equal one runs nothing. The bar limits the value to its range, so 8
// becomes 5.
void ListPage::SetVolumeBarPosition(int position) { VolScrollBar->setValue(position); }
void ListPage::SetVolumeText(const std::string& text) { VolPanel->setText(ToQt(text)); }

void ListPage::SetDocumentButtons(bool txtEnabled, bool docEnabled) {
  TxtButton->setEnabled(txtEnabled);
  DocButton->setEnabled(docEnabled);
}

// Gives the chosen path in UTF-8, or nullopt when the dialog returns no file.
std::optional<std::string> ListPage::ChooseMidiFile(const std::string& title, const std::string& startDir) {
  std::optional<QString> file =
      ctx_.openDialog.Run(window_, ToQt(title), QStringLiteral("MIDI File(*.MID)|*.MID"), ToQt(startDir));
  if (!file) return std::nullopt;
  return file->toStdString();
}

void ListPage::ChooseDirectory() { ctx_.directories.ChooseDirectory(); }

}  // namespace lyran
