/*
 * Builds the page's controls, ties them to the settings in AppState and shows those settings again
 * on request. Most controls go through bindings_, which stores each change and refills the
 * controls step by step. The font controls stand apart: their handlers store USEFONT or FONTSIZ
 * and emit listFontChosen, and ApplyListFont() brings the controls back in line with the settings.
 * Bind() comes last in the constructor because it needs the controls to exist.
 */
#include "ui/setup_customise_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "ui/error_guard.h"
#include "ui/radio_group.h"
#include "ui/setup_about_panel.h"
#include "ui/setup_widgets.h"

namespace lyran {
namespace {

// One radio group as data. The setting stores the index of the chosen item, so the order of items
// fixes the meaning of the stored number: " 6sec" is the third item and is stored as 2.
struct RadioGroupRow {
  RadioGroup* CustomisePage::*member;
  const char* name;
  const char* caption;
  QStringList items;
  int columns;
  const char* hint;
  SettingField setting;
};

// A bar, its number panel and the unit after it, in one row.
void AddBarRow(QGridLayout* grid, int row, QScrollBar* bar, QLabel* panel, QWidget* unit) {
  // The bar takes columns 0 and 1, which leaves 2 for the panel and 3 for the unit. Both callers'
  // top rows span the same four columns.
  grid->addWidget(bar, row, 0, 1, 2);
  grid->addWidget(panel, row, 2);
  grid->addWidget(unit, row, 3);
}

}  // namespace

// ctx and its settings are held by reference and must outlive the page.
CustomisePage::CustomisePage(SetupContext& ctx, QWidget* window)
    : ctx_(ctx), window_(window), bindings_(ctx.st.settings, window) {
  setObjectName(QStringLiteral("CustomisePage"));
  const RadioGroupRow groups[] = {
      {&CustomisePage::DesignRadioGroup, "DesignRadioGroup", " Body Design ", {" Compact", " Deluxe  "}, 2,
       "本体デザインの指定は起動時に有効です", Field<&Settings::DELUXED>()},
      {&CustomisePage::StartRadioGroup, "StartRadioGroup", " Auto Start Play ", {" Non", " 3sec ", " 6sec"}, 3,
       "自動スタートはLIST,PROGモードで有効です（しない/３秒後/６秒後）", Field<&Settings::ATSTART>()},
      {&CustomisePage::EnvRadioGroup, "EnvRadioGroup", " Icon Action ", {" Windows3.1", " Windows95"}, 2,
       "アイコン化の動作(｢応用.TXT｣参照)を指定する", Field<&Settings::ICONACT>()},
  };
  for (const RadioGroupRow& g : groups) {
    auto* group = new RadioGroup(QString::fromUtf8(g.caption), g.items, g.columns, this);
    group->setObjectName(QString::fromLatin1(g.name));
    ctx_.hints.Add(group, QString::fromUtf8(g.hint));
    // Sets the named member, which the grid code below relies on.
    this->*g.member = group;
    bindings_.Radios(FillStep::CustomiseGroups, group, g.setting);
  }

  // An empty holder keeps the cell in the grid until SetPlayListCheckGroup() puts the group into
  // its layout.
  auto* slot = new QWidget(this);
  slot->setObjectName(QStringLiteral("PlayListCheckPlace"));
  checkSlot_ = new QVBoxLayout(slot);
  checkSlot_->setContentsMargins(0, 0, 0, 0);
  Panel7 = new AboutPanel(this);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);
  grid->addWidget(DesignRadioGroup, 0, 0);
  grid->addWidget(StartRadioGroup, 0, 1);
  grid->addWidget(EnvRadioGroup, 1, 0);
  grid->addWidget(BuildAutoClose(), 1, 1);
  QGroupBox* font = BuildFontSelection();
  grid->addWidget(font, 2, 0);
  grid->addWidget(slot, 2, 1);
  grid->addWidget(Panel7, 3, 0, 1, 2);
  // Row 4 holds no widget and takes the spare height, so the groups stay together at the top.
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  Bind();
}

QGroupBox* CustomisePage::BuildAutoClose() {
  auto* group = new QGroupBox(QStringLiteral(" Music Window Auto Close "), this);
  CloseCheckBox = MakeCheckBox(group, "CloseCheckBox", "Used", "自動クローズをします", ctx_.hints);
  // A stored CLSTIME outside 10 to 60 is changed by filling: 90 shows as 60 and is then stored as
  // 60.
  CloseScrollBar = MakeScrollBar(group, "CloseScrollBar", Qt::Horizontal, 10, 60, 5, 10,
                                 "自動クローズする時間の調整(10-60秒)です", ctx_.hints);
  ClosePanel = MakeNumberPanel(group, "ClosePanel");
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(6, 2, 6, 4);
  grid->setVerticalSpacing(2);
  grid->addWidget(CloseCheckBox, 0, 0, 1, 4);
  AddBarRow(grid, 1, CloseScrollBar, ClosePanel, new QLabel(QStringLiteral("Sec"), group));
  return group;
}

QGroupBox* CustomisePage::BuildFontSelection() {
  auto* group = new QGroupBox(QStringLiteral(" Font Selection "), this);
  const char* const hint = "リスト表示用フォントをゴシック、明朝から選択します";
  // Both buttons have the same parent, which makes them exclusive: checking one unchecks the
  // other.
  GoticRadioButton = new QRadioButton(QStringLiteral(" Gothic Font"), group);
  GoticRadioButton->setObjectName(QStringLiteral("GoticRadioButton"));
  MinchyoRadioButton = new QRadioButton(QStringLiteral(" Mincho Font"), group);
  MinchyoRadioButton->setObjectName(QStringLiteral("MinchyoRadioButton"));
  for (QRadioButton* b : {GoticRadioButton, MinchyoRadioButton}) ctx_.hints.Add(b, QString::fromUtf8(hint));
  FontScrollBar = MakeScrollBar(group, "FontScrollBar", Qt::Horizontal, 8, 14, 1, 1, "フォントサイズの指定です",
                                ctx_.hints);
  FontPanel = MakeNumberPanel(group, "FontPanel");
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(6, 2, 6, 4);
  grid->setVerticalSpacing(2);
  grid->addWidget(GoticRadioButton, 0, 0);
  grid->addWidget(MinchyoRadioButton, 0, 1, 1, 3);
  AddBarRow(grid, 1, FontScrollBar, FontPanel, new QLabel(QStringLiteral("Size"), group));
  return group;
}

void CustomisePage::Bind() {
  bindings_.CheckBox(FillStep::AutoClose, CloseCheckBox, Field<&Settings::AUTOCLS>());
  bindings_.ScrollBar(FillStep::AutoClose, CloseScrollBar, ClosePanel, Field<&Settings::CLSTIME>());
  // The font bar is shown by ApplyListFont, not by a filling step.
  ConnectGuarded(FontScrollBar, &QScrollBar::valueChanged, window_, [this](int) { FontScrollBarChange(); });
  // A switch toggles both buttons. Only the one going on acts, so listFontChosen is emitted once.
  ConnectGuarded(GoticRadioButton, &QRadioButton::toggled, window_, [this](bool on) {
    if (on) GoticRadioButtonClick();
  });
  ConnectGuarded(MinchyoRadioButton, &QRadioButton::toggled, window_, [this](bool on) {
    if (on) MinchyoRadioButtonClick();
  });
}

void CustomisePage::Fill(FillStep step) {
  bindings_.Fill(step);
  if (checkGroup_) checkGroup_->Fill(step);
}

// The layout makes group a child of the holder widget. section is kept as a bare pointer, so it
// must stay valid for as long as the page is filled or given a font.
void CustomisePage::SetPlayListCheckGroup(QWidget* group, SetupSection* section) {
  checkSlot_->addWidget(group);
  checkGroup_ = section;
}

void CustomisePage::GoticRadioButtonClick() {
  ctx_.st.settings.USEFONT = 0;
  emit listFontChosen();
}

void CustomisePage::MinchyoRadioButtonClick() {
  ctx_.st.settings.USEFONT = 1;
  emit listFontChosen();
}

// The size is stored before the signal goes out, so a listener that reads FONTSIZ gets the new
// one. The bar's range, 8 to 14, fits the uint8_t.
void CustomisePage::FontScrollBarChange() {
  ctx_.st.settings.FONTSIZ = static_cast<uint8_t>(FontScrollBar->value());
  FontPanel->setText(QString::number(FontScrollBar->value()));
  emit listFontChosen();
}

// font is only passed on to the check group; the page's own controls are set from the settings.
void CustomisePage::ApplyListFont(const QFont& font) {
  if (checkGroup_) checkGroup_->ApplyListFont(font);
  const Settings& s = ctx_.st.settings;
  {
    // Unblocked, setChecked() would run the click handlers, which write USEFONT and emit
    // listFontChosen in the middle of applying the font. Both are blocked because checking one
    // also toggles the other.
    const QSignalBlocker gothic(GoticRadioButton);
    const QSignalBlocker mincho(MinchyoRadioButton);
    (s.USEFONT == 1 ? MinchyoRadioButton : GoticRadioButton)->setChecked(true);
  }
  // A size the bar cannot hold is shown at the bar's nearest end, which then becomes
  // the size, as if the bar had moved there.
  FontScrollBar->setValue(s.FONTSIZ);
  // Catches a bar that already stood at its end: with FONTSIZ 20 and the bar at 14, setValue()
  // changes nothing and sends no signal, so the handler is called here. Had the bar been at 10,
  // the signal would have stored 14 already, and s, being a reference, would show it.
  if (FontScrollBar->value() != s.FONTSIZ) return FontScrollBarChange();
  FontPanel->setText(QString::number(s.FONTSIZ));
}

}  // namespace lyran
