/*
 * Builds the general page, largely from tables, and keeps its controls and the settings in
 * AppState in step. The constructor creates the controls and then calls Bind(), after which each
 * change is stored at once and Fill() shows the settings one step at a time. Handlers emit signals
 * for window placement, stay-on-top and hints, but call the volume code and the main view
 * directly. Pressing the mouse in a path edit records it in RefTarget, which decides what the
 * browse button later chooses and where the result goes.
 */
#include "ui/setup_general_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "core/cp932.h"
#include "core/settings_file.h"
#include "player/volume_control.h"
#include "ui/error_guard.h"
#include "ui/message_box.h"
#include "ui/open_dialog.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/setup_widgets.h"

namespace lyran {
namespace {

// Red marks the list stored for a time band, black the other one.
const QColor kChosenCaption(Qt::red);
const QColor kOtherCaption(Qt::black);

// One check box as data. The order of the rows is both the order on the page and the order in
// which the boxes are filled, and so the order in which their handlers run during filling.
struct CheckRow {
  QCheckBox* GeneralPage::*member;
  const char* name;
  const char* caption;
  const char* hint;
  SettingField setting;
  void (GeneralPage::*handler)(bool);  // null: storing the setting is all it does
};
const CheckRow kCheckBoxes[] = {
    {&GeneralPage::PosCheckBox, "PosCheckBox", "位置指定を有効にする", "右欄の位置指定を有効にする",
     Field<&Settings::POSCTRL>(), &GeneralPage::PosCheckBoxClick},
    {&GeneralPage::FrontCheckBox, "FrontCheckBox", "前面表示を有効にする", "常に前面表示する",
     Field<&Settings::VIWFRNT>(), &GeneralPage::FrontCheckBoxClick},
    {&GeneralPage::ViewCheckBox, "ViewCheckBox", "連動表示を有効にする", "プレイ開始と演奏リスト表示を連動する",
     Field<&Settings::INTLOCK>(), nullptr},
    {&GeneralPage::VolCheckBox, "VolCheckBox", "音量制御を有効にする", "MIDI音量を自動および手動で調整する",
     Field<&Settings::AUTOVOL>(), &GeneralPage::VolCheckBoxClick},
    {&GeneralPage::HintCheckBox, "HintCheckBox", "本体ヘルプを表示する", "本体部のヒントを表示する",
     Field<&Settings::USEHNT1>(), &GeneralPage::HintCheckBoxClick},
    {&GeneralPage::Hint2CheckBox, "Hint2CheckBox", "周辺ヘルプを表示する", "本体部以外のヒントを表示する",
     Field<&Settings::USEHNT2>(), &GeneralPage::Hint2CheckBoxClick},
};

// One path edit as data. directory has two uses: the binding ends the stored value with "/", and
// EditOfTarget() finds only rows that have it set. refTarget is the text put in RefTarget when the
// edit is pressed.
struct EditRow {
  QLineEdit* GeneralPage::*member;
  const char* name;
  const char* label;
  const char* hint;  // on the label
  std::string Settings::*setting;
  bool directory;
  const char* refTarget;
};
const EditRow kEdits[] = {
    {&GeneralPage::EasyDirEdit, "EasyDirEdit", "EasyMode Play Directory ", "イージーモード時の再生ディレクトリを設定する",
     &Settings::EASYDIR, true, "EASY"},
    {&GeneralPage::EditorEdit, "EditorEdit", "Document Tool Path", "ドキュメント閲覧ツールのパスを設定する",
     &Settings::EDTPATH, false, "EDIT"},
    {&GeneralPage::List0DirEdit, "List0DirEdit", "LIST No.0 Init Directory ", "リスト０編集時に開くディレクトリを設定する",
     &Settings::LST0DIR, true, "LST0"},
    {&GeneralPage::List1DirEdit, "List1DirEdit", "LIST No.1 Init Directory ", "リスト１編集時に開くディレクトリを設定する",
     &Settings::LST1DIR, true, "LST1"},
};

const char* const kTimeProgramHint = "リスト0/1の切り替え時刻を設定する";

// Works on a copy of the button's palette, so the other colours stay as they are.
void SetCaptionColour(QToolButton* button, const QColor& colour) {
  QPalette p = button->palette();
  p.setColor(QPalette::ButtonText, colour);
  button->setPalette(p);
}

}  // namespace

GeneralPage::GeneralPage(SetupContext& ctx, QWidget* window)
    : ctx_(ctx), window_(window), bindings_(ctx.st.settings, window) {
  setObjectName(QStringLiteral("GeneralPage"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 3);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);
  grid->addWidget(BuildTimeProgram(), 0, 0, 1, 2);
  grid->addWidget(BuildCheckBoxes(), 1, 0);
  grid->addWidget(BuildPlacement(), 1, 1);
  grid->addWidget(BuildPaths(), 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);
  Bind();
}

QWidget* GeneralPage::BuildTimeProgram() {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("TimeProgramPanel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(4, 1, 4, 3);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(1);
  grid->addWidget(new QLabel(QStringLiteral("TIME PROGRAM SET ( 24Hour System )"), panel), 0, 0, 1, 7);
  for (int list = 0; list < 2; ++list) {
    grid->addWidget(new QLabel(QStringLiteral("No.%1").arg(list), panel), list + 1, 0);
  }
  for (int band = 0; band < 6; ++band) {
    // One group for each band, so that choosing a list in one band leaves the other bands alone.
    bands_[band] = new SpeedButtonGroup(this);
    for (int list = 0; list < 2; ++list) {
      // Band 3, list 1 is named "Pro31SpeedButton". The text stays empty until the
      // TimeBandCaptions step.
      QToolButton* button = MakeSpeedButton(panel, QStringLiteral("Pro%1%2SpeedButton").arg(band).arg(list),
                                            QString(), kTimeProgramHint, ctx_.hints);
      ProSpeedButton[band][list] = button;
      // List 0 is added before list 1, as the number the group reports on a click is used as the
      // list number.
      bands_[band]->Add(button);
      grid->addWidget(button, list + 1, band + 1);
    }
    ConnectGuarded(bands_[band], &SpeedButtonGroup::clicked, window_,
                   [this, band](int list) { ProSpeedButtonClick(band, list); });
  }
  return panel;
}

// The six check boxes, and under them the horizontal adjust bar, which lines up with
// the fixed place beside it.
QWidget* GeneralPage::BuildCheckBoxes() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(2, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(0);
  int i = 0;
  for (const CheckRow& row : kCheckBoxes) {
    QCheckBox* check = MakeCheckBox(box, row.name, row.caption, row.hint, ctx_.hints);
    this->*row.member = check;
    grid->addWidget(check, i++, 0, 1, 3);
  }
  AdjustHScrollBar = MakeScrollBar(box, "AdjustHScrollBar", Qt::Horizontal, 0, 200, 1, 10, "水平位置を調整する",
                                   ctx_.hints);
  AdjustHPanel = MakeNumberPanel(box, "AdjustHPanel");
  // i is 6 after the loop. Row 6 stays empty and takes the spare height, which pushes the adjust
  // bar in row 7 to the bottom.
  grid->setRowMinimumHeight(i, 4);
  grid->addWidget(new QLabel(QStringLiteral("H-ADJ"), box), i + 1, 0);
  grid->addWidget(AdjustHScrollBar, i + 1, 1);
  grid->addWidget(AdjustHPanel, i + 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(i, 1);
  return box;
}

// The fixed place with the vertical adjust bar beside it, and the reset signal below.
QWidget* GeneralPage::BuildPlacement() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  // FIXDPOS stores the index in this list, which runs down the screen column by column: 0 is upper
  // left, 2 lower left, 4 the centre and 8 lower right. A new order would change what saved
  // settings mean.
  FixdRadioGroup = new RadioGroup(QStringLiteral(" 画面表示位置の指定 "),
                                  {"左上", "左中", "左下", "中上", "中央", "中下", "右上", "右中", "右下"}, 3, box);
  FixdRadioGroup->setObjectName(QStringLiteral("FixdRadioGroup"));
  AdjustVScrollBar = MakeScrollBar(box, "AdjustVScrollBar", Qt::Vertical, 0, 200, 1, 10, "垂直位置を調整する",
                                   ctx_.hints);
  AdjustVPanel = MakeNumberPanel(box, "AdjustVPanel");
  ResetRadioGroup = new RadioGroup(QStringLiteral(" Send Reset SIG "), {"Non", "GM", "GS", "88"}, 4, box);
  ResetRadioGroup->setObjectName(QStringLiteral("ResetRadioGroup"));
  ctx_.hints.Add(ResetRadioGroup, QStringLiteral("音源リセット信号の種別"));

  grid->addWidget(FixdRadioGroup, 0, 0, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("V-ADJ"), box), 0, 1, Qt::AlignHCenter | Qt::AlignTop);
  grid->addWidget(AdjustVPanel, 1, 1, Qt::AlignHCenter | Qt::AlignBottom);
  grid->addWidget(AdjustVScrollBar, 0, 2, 2, 1, Qt::AlignHCenter);
  grid->addWidget(ResetRadioGroup, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  return box;
}

QWidget* GeneralPage::BuildPaths() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(3);
  int row = 0;
  for (const EditRow& e : kEdits) {
    grid->addWidget(MakeLabel(box, e.label, e.hint, ctx_.hints), row, 0);
    QLineEdit* edit = MakeEdit(box, e.name);
    this->*e.member = edit;
    // Lets eventFilter() see a mouse press before the edit handles it.
    edit->installEventFilter(this);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  RefBitBtn = MakeButton(box, "RefBitBtn", "参照", "ディレクトリパスを参照する", ctx_.hints);
  grid->addWidget(RefBitBtn, 0, 2);

  SaveBitBtn = MakeButton(box, "SaveBitBtn", "設定保存", "このページとカスタマイズページの設定を保存する", ctx_.hints);
  // row is 4 after the loop, so this button sits beside the last edit, as the browse button does
  // beside the first.
  grid->addWidget(SaveBitBtn, row - 1, 2);
  grid->setColumnStretch(1, 1);

  ConnectGuarded(RefBitBtn, &QPushButton::clicked, window_, [this] { RefBitBtnClick(); });
  ConnectGuarded(SaveBitBtn, &QPushButton::clicked, window_, [this] { SaveBitBtnClick(); });
  return box;
}

// Each control's setting, the step of the filling that shows it, and its own handler.
void GeneralPage::Bind() {
  for (const CheckRow& row : kCheckBoxes) {
    std::function<void(bool)> handler;
    // Without a member function the std::function stays empty, which CheckBox() tests before
    // calling it.
    if (row.handler) handler = [this, h = row.handler](bool ticked) { (this->*h)(ticked); };
    bindings_.CheckBox(FillStep::CheckBoxes, this->*row.member, row.setting, handler);
  }
  for (const EditRow& e : kEdits) bindings_.Edit(FillStep::DirectoryEdits, this->*e.member, e.setting, e.directory);
  // The binding stores the new value before it calls this, so a listener to fixedPlaceChanged
  // reads the current setting.
  auto place = [this](int) { PlaceWhenFixed(); };
  bindings_.ScrollBar(FillStep::AdjustBars, AdjustHScrollBar, AdjustHPanel, Field<&Settings::ADJUSTH>(), place);
  bindings_.ScrollBar(FillStep::AdjustBars, AdjustVScrollBar, AdjustVPanel, Field<&Settings::ADJUSTV>(), place);
  bindings_.Radios(FillStep::ResetAndPlace, ResetRadioGroup, Field<&Settings::SENDRST>());
  bindings_.Radios(FillStep::ResetAndPlace, FixdRadioGroup, Field<&Settings::FIXDPOS>(), place);
}

void GeneralPage::Fill(FillStep step) {
  bindings_.Fill(step);
  if (step == FillStep::TimeBandButtons) {
    // Buttons are shown by clicking them, so ProSpeedButtonClick() colours the captions and writes
    // back the same PROGRM value. A stored value above 1 is skipped and leaves the band's buttons
    // as they were.
    for (int band = 0; band < 6; ++band) SelectTimeBandButton(band, ctx_.st.settings.PROGRM[band]);
  }
  if (step == FillStep::TimeBandCaptions) ShowTimeBandCaptions();
}

void GeneralPage::ApplyListFont(const QFont& font) {
  for (QLineEdit* edit : {List0DirEdit, List1DirEdit, EasyDirEdit, EditorEdit}) edit->setFont(font);
}

void GeneralPage::ShowTimeBandCaptions() {
  const std::string& hours = ctx_.st.settings.TIMBAND;
  auto hour = [&](int band) { return hours.size() == 12 ? ToQt(hours.substr(2 * band, 2)) : QStringLiteral("??"); };
  for (int band = 0; band < 6; ++band) {
    const QString caption = hour(band) + QStringLiteral("..") + hour((band + 1) % 6);
    for (QToolButton* button : ProSpeedButton[band]) button->setText(caption);
  }
}

void GeneralPage::SelectTimeBandButton(int band, int list) {
  // Keeps the indexes inside ProSpeedButton, since list may come from a stored setting.
  if (band < 0 || band > 5 || list < 0 || list > 1) return;
  ProSpeedButton[band][list]->click();
}

// Pro00SpeedButtonClick ... Pro51SpeedButtonClick; the group has put the button down.
void GeneralPage::ProSpeedButtonClick(int band, int list) {
  SetCaptionColour(ProSpeedButton[band][list], kChosenCaption);
  // With two lists, 1 - list is the other one.
  SetCaptionColour(ProSpeedButton[band][1 - list], kOtherCaption);
  ctx_.st.settings.PROGRM[band] = static_cast<uint8_t>(list);
}

// POSCTRL is already stored by the binding. Unticking emits nothing.
void GeneralPage::PosCheckBoxClick(bool ticked) {
  if (ticked) emit fixedPlaceChanged();
}

void GeneralPage::FrontCheckBoxClick(bool ticked) { emit stayOnTopChanged(ticked); }

// Runs after AUTOVOL is stored. If no device is found when ticked, a notice is shown, but the box
// stays ticked and the setting stays 1. Unticking hides the volume images and asks for the volume
// window to be closed.
void GeneralPage::VolCheckBoxClick(bool ticked) {
  if (ticked) {
    if (!FindVolumeDevice(ctx_.st, ctx_.volume, ctx_.main)) ctx_.main.ShowDisplayText(Sjis(".. 音量制御できない"), 1);
    return;
  }
  ctx_.main.ShowVolumeImages(false);
  emit volumeWindowCloseRequested();
}

void GeneralPage::HintCheckBoxClick(bool ticked) { emit mainHintsShown(ticked); }

void GeneralPage::Hint2CheckBoxClick(bool ticked) { emit otherHintsShown(ticked); }

// Shared by both adjust bars and the place group. While POSCTRL is not 1 their values are only
// stored; ticking PosCheckBox then emits the signal for them.
void GeneralPage::PlaceWhenFixed() {
  if (ctx_.st.settings.POSCTRL == 1) emit fixedPlaceChanged();
}

// The edit's own press handling goes first, so the whole text stays selected after it.
bool GeneralPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (const EditRow& e : kEdits) {
      QLineEdit* edit = this->*e.member;
      if (watched == edit) {
        // An exception must not pass through Qt's event delivery, so the handler runs inside the
        // window's guard.
        Guarded(window_, [&] { EditMouseDown(e.refTarget, edit); });
        break;
      }
    }
  }
  return SetupPage::eventFilter(watched, event);
}

void GeneralPage::EditMouseDown(const char* refTarget, QLineEdit* edit) {
  ctx_.st.RefTarget = refTarget;
  // The zero delay runs selectAll() once the press has been dealt with, as the press itself would
  // clear the selection. With the edit as context, the call is dropped if the edit is destroyed
  // first.
  QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
}

// Gives null for "EDIT", whose row is no directory, and for an empty or unknown target.
QLineEdit* GeneralPage::EditOfTarget(const std::string& refTarget) const {
  for (const EditRow& e : kEdits) {
    if (e.directory && refTarget == e.refTarget) return this->*e.member;
  }
  return nullptr;
}

// RefTarget keeps the last edit pressed, even after the focus has moved to this button. "EDIT"
// opens the file dialog; other values open the directory chooser, which leaves its result in
// DirectoryChoice.
void GeneralPage::RefBitBtnClick() {
  AppState& st = ctx_.st;
  if (st.RefTarget == "EDIT") {
    std::optional<QString> file = ctx_.openDialog.Run(window_, QStringLiteral("ドキュメント閲覧ツールを選択してください"),
                                                      QStringLiteral("ALL File(*.*)|*.*"));
    if (!file) return;
    // The setting is held in code page 932, so a name that cannot be converted is refused before
    // it reaches the edit.
    if (!Utf8ToCp932(file->toStdString())) {
      ShowInfoBox(window_, QStringLiteral("このファイルの名前にはシフトJISで表せない文字が含まれているため、選択できません。\n%1")
                               .arg(*file));
      return;
    }
    // Setting the text fires textChanged, and the binding then stores the path in EDTPATH.
    EditorEdit->setText(*file);
    return;
  }
  // Cleared first, so that a choice left from an earlier run is not taken for a new one; still
  // empty afterwards means nothing was chosen.
  st.DirectoryChoice.clear();
  ctx_.directories.ChooseDirectory();
  if (st.DirectoryChoice.empty()) return;
  QLineEdit* edit = EditOfTarget(st.RefTarget);
  if (!edit) return;
  std::string dir = st.DirectoryChoice;
  // dir is not empty here, so back() is valid. "/home/midi" becomes "/home/midi/", while "/"
  // stays. Unlike a typed path, this one shows its added slash in the edit.
  if (dir.back() != '/') dir += '/';
  edit->setText(ToQt(dir));
}

// A failed write throws before the message: the error box tells it, the old file stays.
void GeneralPage::SaveBitBtnClick() {
  // The controls need not be read here, since the bindings have stored each change as it was made.
  WriteSettingsFile(ctx_.st);
  ShowInfoBox(window_, QStringLiteral("各種の設定を保存しました"));
}

}  // namespace lyran
