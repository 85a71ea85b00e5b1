/*
 * Builds the panel of play mode, order and cycle buttons and writes each choice into
 * ctx_.st.settings at once. The mode buttons act on their checked state, so a choice made in code
 * takes the same path as a click: stop request, setting, mode letter. The order and cycle buttons
 * act on clicks only, so code that puts an order button down must store the setting itself. Fill
 * goes the other way and shows the stored settings on the buttons.
 */
#include "ui/setup_mode_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ui/error_guard.h"
#include "ui/setup_widgets.h"
#include "ui/speed_button_group.h"

namespace lyran {
namespace {

struct ButtonRow {
  const char* name;
  const char* caption;
  const char* hint;
};
const ButtonRow kModes[] = {
    {"List0RadioButton", "LIST0", "リスト０を再生する"},
    {"List1RadioButton", "LIST1", "リスト１を再生する"},
    {"List2RadioButton", "2LIST", "リスト０とリスト１を合わせて再生する"},
    {"ProgRadioButton", "PROG", "リスト０/１を時刻切替する"},
    {"ArtsRadioButton", "ARTS", "アーチストを選択して再生する"},
    {"EasyRadioButton", "EASY", "リストを使用しない"},
};
const ButtonRow kOrders[] = {
    {"Rnd0SpeedButton", "NOR", "曲名順に再生する"},
    {"Rnd1SpeedButton", "NEW", "新曲優先ランダム再生にする"},
    {"Rnd2SpeedButton", "RND", "ランダム再生にする"},
};
const ButtonRow kCycles[] = {
    {"Cyc0SpeedButton", "END", "ワンウェイプレイ"},
    {"Cyc1SpeedButton", "LES", "エンドレスプレイ"},
};

}  // namespace

SetupModePanel::SetupModePanel(SetupContext& ctx, QWidget* window)
    : ctx_(ctx), window_(window), modes_(new QButtonGroup(this)), orders_(new SpeedButtonGroup(this)),
      cycles_(new SpeedButtonGroup(this)) {
  setObjectName(QStringLiteral("ModePanel"));
  // The modes in two rows of three, the order buttons above the cycle buttons.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 2, 6, 4);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(2);

  QRadioButton** modeMembers[] = {&List0RadioButton, &List1RadioButton, &List2RadioButton,
                                  &ProgRadioButton,  &ArtsRadioButton,  &EasyRadioButton};
  // The loop index serves as table row, member position, button id and PLAYMOD value at once, so
  // kModes and modeMembers must keep the same order.
  for (int mode = 0; mode < 6; ++mode) {
    auto* button = new QRadioButton(QString::fromLatin1(kModes[mode].caption), this);
    button->setObjectName(QString::fromLatin1(kModes[mode].name));
    ctx_.hints.Add(button, QString::fromUtf8(kModes[mode].hint));
    modes_->addButton(button, mode);
    *modeMembers[mode] = button;
    // Three buttons to a row: mode 4 goes to row 1, column 1.
    grid->addWidget(button, mode / 3, mode % 3);
    // A button's click handler runs when it becomes checked, by the user or in code.
    ConnectGuarded(button, &QRadioButton::toggled, window_, [this, mode](bool on) {
      if (on) ModeRadioButtonClick(mode);
    });
  }
  // Column 3 holds no button; its minimum width separates the modes from the order and cycle
  // buttons, which start at column 4.
  grid->setColumnMinimumWidth(3, 10);

  // The rows are a generic parameter because the two tables differ in length. Each table needs as
  // many member pointers as rows, in the same order, since both are walked together.
  auto addSpeedButtons = [this, grid](SpeedButtonGroup* group, const auto& rows, int gridRow,
                                      std::initializer_list<QToolButton**> members) {
    auto member = members.begin();
    int column = 4;
    for (const ButtonRow& r : rows) {
      QToolButton* button = MakeSpeedButton(this, QString::fromLatin1(r.name), QString::fromLatin1(r.caption), r.hint,
                                            ctx_.hints);
      button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      group->Add(button);
      **member++ = button;
      grid->addWidget(button, gridRow, column++);
    }
  };
  addSpeedButtons(orders_, kOrders, 0, {&Rnd0SpeedButton, &Rnd1SpeedButton, &Rnd2SpeedButton});
  addSpeedButtons(cycles_, kCycles, 1, {&Cyc0SpeedButton, &Cyc1SpeedButton});
  ConnectGuarded(orders_, &SpeedButtonGroup::clicked, window_, [this](int order) { RndSpeedButtonClick(order); });
  ConnectGuarded(cycles_, &SpeedButtonGroup::clicked, window_, [this](int cycle) { CycSpeedButtonClick(cycle); });

  // The empty column 7 takes the spare width and so pushes the single button's place and CLOSE to
  // the right edge.
  grid->setColumnStretch(7, 1);
  singlePlace_ = new QHBoxLayout();
  singlePlace_->setContentsMargins(0, 0, 0, 0);
  // The grid becomes the owner of this layout, which stays empty here and is filled through
  // SingleButtonPlace.
  grid->addLayout(singlePlace_, 0, 8, 2, 1);
  CloseBitBtn = MakeButton(this, "CloseBitBtn", "CLOSE", "このウィンドウを閉じる", ctx_.hints);
  grid->addWidget(CloseBitBtn, 0, 9, 2, 1, Qt::AlignVCenter);
  ConnectGuarded(CloseBitBtn, &QPushButton::clicked, window_, [this] { CloseBitBtnClick(); });
}

// Null for a number that is no button's id, which SelectPlayMode uses to recognise an unknown
// mode.
QRadioButton* SetupModePanel::ModeButton(int mode) const {
  return qobject_cast<QRadioButton*>(modes_->button(mode));
}

void SetupModePanel::Fill(FillStep step) {
  const Settings& s = ctx_.st.settings;
  // The mode shown equals the stored one, so if the handler runs it asks for no stop and writes
  // the same value back.
  if (step == FillStep::PlayMode) SelectPlayMode(s.PLAYMOD);
  if (step == FillStep::OrderAndCycle) {
    PutOrderDown(s.RNDMODE);
    // Any stored value other than 1 shows as END; the setting itself is not corrected.
    cycles_->PutDown(s.CYCMODE == 1 ? 1 : 0);
  }
}

// A mode outside 0..5 checks no button; the setting stays as it is.
void SetupModePanel::SelectPlayMode(int mode) {
  if (QRadioButton* button = ModeButton(mode)) {
    // A button that is already checked does not toggle, so choosing the present mode again runs no
    // handler.
    button->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its checked button, so the rule is lifted for the loop
  // and put back afterwards. The toggles to off are ignored by the connected lambda.
  modes_->setExclusive(false);
  for (QAbstractButton* b : modes_->buttons()) b->setChecked(false);
  modes_->setExclusive(true);
}

void SetupModePanel::PutOrderDown(int order) { orders_->PutDown(order); }

// The new mode applies from the next start of play.
void SetupModePanel::ModeRadioButtonClick(int mode) {
  Settings& s = ctx_.st.settings;
  // Emitted before the new mode is stored, so directly connected slots still see the old PLAYMOD.
  // The mode must be 0..5, since its button is used without a null check.
  if (s.PLAYMOD != mode) emit stopRequested();
  // A slot of stopRequested may itself have chosen another mode. If mode 3 was clicked and the
  // slot picked 5, the inner call has stored 5 and button 3 is no longer checked, so the outer
  // call must not overwrite it.
  if (!ModeButton(mode)->isChecked()) return;
  s.PLAYMOD = static_cast<uint8_t>(mode);
  ctx_.main.ShowModeLetter();
}

void SetupModePanel::RndSpeedButtonClick(int order) {
  // Stores the order only while its button is really the one that is down.
  if (orders_->Down() == order) ctx_.st.settings.RNDMODE = static_cast<uint8_t>(order);
}

void SetupModePanel::CycSpeedButtonClick(int cycle) {
  if (cycles_->Down() == cycle) ctx_.st.settings.CYCMODE = static_cast<uint8_t>(cycle);
}

// Closes the window given to the constructor, not just this panel.
void SetupModePanel::CloseBitBtnClick() { window_->close(); }

}  // namespace lyran
