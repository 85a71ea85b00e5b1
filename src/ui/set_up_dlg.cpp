#include "ui/set_up_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "convert/auto_convert.h"
#include "core/cp932.h"
#include "ui/error_guard.h"
#include "ui/list_font.h"
#include "ui/message_box.h"
#include "ui/open_dialog.h"
#include "ui/setup_customise_page.h"
#include "ui/setup_general_page.h"
#include "ui/setup_list_page.h"
#include "ui/setup_mode_panel.h"
#include "ui/setup_play_list_check.h"
#include "ui/setup_sound_page.h"
#include "ui/setup_widgets.h"

// The dialog's picture is in a static library; naming the resource keeps the linker from
// dropping it. Q_INIT_RESOURCE must stand outside any namespace.
static void InitSetUpDlgResources() { Q_INIT_RESOURCE(set_up_dlg); }

namespace lyran {
namespace {

constexpr QSize kClientSize{473, 429};

// The single play filters in the file dialog's "caption|pattern|..." form.
QString SinglePlayFilter() {
  QStringList parts;
  for (const FileFilter& f : kSinglePlayFilters) parts << QString::fromLatin1(f.caption) << QString::fromLatin1(f.pattern);
  return parts.join(QLatin1Char('|'));
}

}  // namespace

TSetUpDlg::TSetUpDlg(AppState& st, VolumeDevice& volume, MainView& main, DirectoryChooser& directories,
                     OpenDialog& openDialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ctx_{st, volume, main, directories, openDialog, hints_} {
  setObjectName(QStringLiteral("SetUpDlg"));
  setWindowTitle(QStringLiteral("ＬＹＲＡＮ９５の設定"));
  setModal(false);

  LyranSet = new QTabWidget(this);
  LyranSet->setObjectName(QStringLiteral("LyranSet"));
  ModePanel = new SetupModePanel(ctx_, this);
  InitSetUpDlgResources();
  SingleBitBtn = MakeButton(ModePanel, "SingleBitBtn", "", kSingleBitBtnHint, hints_);
  SingleBitBtn->setAccessibleName(QString::fromUtf8(kSingleBitBtnHint));   // it has no caption
  SingleBitBtn->setIcon(QIcon(QStringLiteral(":/set_up_dlg/single.svg")));
  SingleBitBtn->setIconSize(QSize(24, 24));
  SingleBitBtn->setFixedSize(32, 32);
  ModePanel->SingleButtonPlace()->setContentsMargins(0, 0, 4, 0);   // a gap before CLOSE
  ModePanel->SingleButtonPlace()->addWidget(SingleBitBtn, 0, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(2);
  layout->addWidget(LyranSet, 1);
  layout->addWidget(ModePanel);
  sections_.push_back(ModePanel);

  General = new GeneralPage(ctx_, this);
  AddPage(General);
  for (ListPage** page : {&List0Page, &List1Page}) {
    *page = new ListPage(ctx_, page == &List0Page ? 0 : 1, this);
    AddPage(*page);
    connect(*page, &ListPage::auditionRequested, this, &TSetUpDlg::auditionRequested);
    connect(*page, &ListPage::documentRequested, this, &TSetUpDlg::documentRequested);
  }
  Customise = new CustomisePage(ctx_, this);
  AddPage(Customise);
  PlayListCheck = new PlayListCheckGroup(ctx_, *ModePanel, this);
  Customise->SetPlayListCheckGroup(PlayListCheck, PlayListCheck);
  connect(PlayListCheck, &PlayListCheckGroup::badLinesChecked, this, &TSetUpDlg::badLinesChecked);
  connect(PlayListCheck, &PlayListCheckGroup::introPlayRequested, this, &TSetUpDlg::introPlayRequested);

  connect(General, &GeneralPage::fixedPlaceChanged, this, &TSetUpDlg::fixedPlaceChanged);
  connect(General, &GeneralPage::stayOnTopChanged, this, &TSetUpDlg::stayOnTopChanged);
  connect(General, &GeneralPage::volumeWindowCloseRequested, this, &TSetUpDlg::volumeWindowCloseRequested);
  connect(General, &GeneralPage::mainHintsShown, this, &TSetUpDlg::mainHintsShown);
  connect(General, &GeneralPage::otherHintsShown, this, [this](bool shown) {
    SetHintsShown(shown);
    emit otherHintsShown(shown);
  });
  connect(Customise, &CustomisePage::listFontChosen, this, [this] { ApplyListFont(); });
  connect(ModePanel, &SetupModePanel::stopRequested, this, &TSetUpDlg::stopRequested);
  ConnectGuarded(SingleBitBtn, &QPushButton::clicked, this, &TSetUpDlg::SingleBitBtnClick);
  ConnectGuarded(LyranSet, &QTabWidget::currentChanged, this, [this](int index) { LyranSetClick(index); });
}

TSetUpDlg::~TSetUpDlg() = default;

void TSetUpDlg::AddPage(SetupPage* page) {
  LyranSet->addTab(page, page->Caption());
  sections_.push_back(page);
  KeepFixedSize();
}

void TSetUpDlg::AddSoundSourcePage(SoundSource& source, MidiOutputChoice* outputs) {
  SoundPage = new SoundSourcePage(ctx_, source, this, SoundSourcePage::kInstalledDirs, outputs);
  AddPage(SoundPage);
}

void TSetUpDlg::UseLoudnessMeters(LoudnessMeters& meters) {
  for (ListPage* page : {List0Page, List1Page}) page->UseLoudnessMeters(meters);
}

// The designed size, larger only where the desktop's font needs more room for the
// controls, so that no caption is cut.
void TSetUpDlg::KeepFixedSize() { setFixedSize(kClientSize.expandedTo(layout()->minimumSize())); }

void TSetUpDlg::FormCreate() {
  SetHintsShown(ctx_.st.settings.USEHNT2 == 1);
  ApplyListFont();
  KeepFixedSize();  // the list font may need taller edits
}

void TSetUpDlg::SetUpBitBtnClick() {
  FillSetupDialog();
  if (reloadListPage_ && !isVisible()) {
    reloadListPage_ = false;
    LyranSetClick(LyranSet->currentIndex());
  }
  show();
  raise();
  activateWindow();
}

// A control set here runs its handler when its value really changes, as a user's change
// would; speed buttons put down here run nothing.
void TSetUpDlg::FillSetupDialog() {
  for (FillStep step : kFillSteps) {
    for (SetupSection* section : sections_) section->Fill(step);
  }
}

void TSetUpDlg::ShowTimeBandCaptions() { General->ShowTimeBandCaptions(); }

void TSetUpDlg::SelectTimeBandButton(int band, int list) { General->SelectTimeBandButton(band, list); }

// This dialog's lists and edits first, then the font controls, then the other windows.
void TSetUpDlg::ApplyListFont() {
  const QFont font = ListFont(ctx_.st.settings);
  for (SetupSection* section : sections_) section->ApplyListFont(font);
  emit listFontChanged();
}

void TSetUpDlg::SetHintsShown(bool shown) { hints_.SetShown(shown); }

// Opened from the bar's setup button too, while this dialog is hidden: the dialog then
// stands over the window the user pressed.
void TSetUpDlg::SingleBitBtnClick() {
  QWidget* over = isVisible() ? this : QApplication::activeWindow();
  std::optional<QString> file =
      ctx_.openDialog.Run(over, QString::fromUtf8(kSinglePlayDialogTitle), SinglePlayFilter());
  if (!file) return;
  std::optional<std::string> path = Utf8ToCp932(file->toStdString());
  if (!path) {
    ShowInfoBox(over, QStringLiteral("このファイルの名前にはシフトJISで表せない文字が含まれているため、再生できません。\n%1")
                          .arg(*file));
    return;
  }
  emit singleFileChosen(*path);
}

void TSetUpDlg::LyranSetClick(int index) {
  if (auto* page = dynamic_cast<SetupSection*>(LyranSet->widget(index))) page->PageShown();
}

}  // namespace lyran
