/*
 * Lets the user pick one of two play lists, check its file paths or start an intro play of it.
 * Both actions first ask ChosenList and show a message instead when neither list is picked.
 * Results and the start of play leave through signals, while the intro length is kept in
 * ctx_.st.IntroSeconds, which the scroll bar writes and Fill reads. The intro play also changes
 * the stored play settings, through the mode panel and directly.
 */
#include "ui/setup_play_list_check.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "playlist/path_check.h"
#include "ui/error_guard.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/setup_mode_panel.h"
#include "ui/setup_widgets.h"

namespace lyran {
namespace {

constexpr const char* kNoListChosen = "List0 または List1 を指定してください";

}  // namespace

// The group is created without a parent; the layout it is put into gives it one.
PlayListCheckGroup::PlayListCheckGroup(SetupContext& ctx, SetupModePanel& modePanel, QWidget* window)
    : QGroupBox(QStringLiteral(" Play List Check ")),
      ctx_(ctx),
      modePanel_(modePanel),
      window_(window),
      progress_(window, QStringLiteral("ＭＩＤＩファイルの存在を調べています"), 1000) {
  setObjectName(QStringLiteral("PlayListCheckGroup"));
  HintSet& hints = ctx_.hints;
  hints.Add(this, QStringLiteral("プレイリストの内容をチェックします"));
  // Neither radio button is checked at the start, so ChosenList gives -1 until the user picks one.
  // Their common parent makes them exclude each other.
  Play0RadioButton = new QRadioButton(QStringLiteral("List 0"), this);
  Play0RadioButton->setObjectName(QStringLiteral("Play0RadioButton"));
  hints.Add(Play0RadioButton, QStringLiteral("リスト０の指定です"));
  Play1RadioButton = new QRadioButton(QStringLiteral(" List 1"), this);
  Play1RadioButton->setObjectName(QStringLiteral("Play1RadioButton"));
  hints.Add(Play1RadioButton, QStringLiteral("リスト1の指定です"));
  CheckBitBtn = MakeButton(this, "CheckBitBtn", "Path", "MIDIファイルのパスチェックをします", hints);
  IntroScrollBar = MakeScrollBar(this, "IntroScrollBar", Qt::Horizontal, 10, 60, 5, 10,
                                 "イントロ時間の調整（10-60秒）です", hints);
  // Set before ConnectControls, so this starting value does not overwrite IntroSeconds.
  IntroScrollBar->setValue(30);
  IntroPanel = MakeNumberPanel(this, "IntroPanel");
  IntroPanel->setText(QStringLiteral("30"));
  hints.Add(IntroPanel, QStringLiteral("イントロ再生時間（秒）"));
  IntroBitBtn = MakeButton(this, "IntroBitBtn", "Intro Mon", "指定リストのイントロ再生をします", hints);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 2, 6, 4);
  grid->setVerticalSpacing(2);
  grid->addWidget(Play0RadioButton, 0, 0);
  grid->addWidget(Play1RadioButton, 0, 1);
  grid->addWidget(CheckBitBtn, 0, 2);
  grid->addWidget(IntroScrollBar, 1, 0, 1, 2);
  grid->addWidget(IntroPanel, 1, 2);
  grid->addWidget(IntroBitBtn, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  ConnectControls();
}

void PlayListCheckGroup::ConnectControls() {
  ConnectGuarded(CheckBitBtn, &QPushButton::clicked, window_, [this] { CheckBitBtnClick(); });
  ConnectGuarded(IntroScrollBar, &QScrollBar::valueChanged, window_, [this] { IntroScrollBarChange(); });
  ConnectGuarded(IntroBitBtn, &QPushButton::clicked, window_, [this] { IntroBitBtnClick(); });
}

void PlayListCheckGroup::Fill(FillStep step) {
  if (step != FillStep::IntroLength) return;
  // The panel is written directly because a bar that already stands at this value emits no change.
  // Otherwise the handler runs and stores what the bar accepted: with the bar at 30, a stored 90
  // is limited to 60, and both the panel and IntroSeconds become 60.
  IntroPanel->setText(QString::number(ctx_.st.IntroSeconds));
  IntroScrollBar->setValue(ctx_.st.IntroSeconds);
}

int PlayListCheckGroup::ChosenList() const {
  if (Play0RadioButton->isChecked()) return 0;
  if (Play1RadioButton->isChecked()) return 1;
  return -1;
}

void PlayListCheckGroup::CheckBitBtnClick() {
  const int list = ChosenList();
  if (list < 0) return ShowInfoBox(window_, QString::fromUtf8(kNoListChosen));
  const PathCheckResult result = CheckListPaths(ctx_.st, list, progress_);
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(result.missing.size()));
  for (const std::string& line : result.missing) lines << ToQt(line);
  // Emitted even with no lines, so that the results of an earlier check are cleared.
  emit badLinesChecked(lines);
  // When entries are missing, the emitted lines are the answer and no message box appears; the
  // other outcomes have only the message to tell them.
  if (result.outcome != PathCheckResult::Outcome::Missing) ShowInfoBox(window_, ToQt(PathCheckMessage(result.outcome)));
}

void PlayListCheckGroup::IntroScrollBarChange() {
  // The bar's range of 10 to 60 fits the 16-bit field, so the cast loses nothing.
  ctx_.st.IntroSeconds = static_cast<int16_t>(IntroScrollBar->value());
  IntroPanel->setText(QString::number(IntroScrollBar->value()));
}

// The mode, order and cycle it sets stay after the intro play, as the current settings.
void PlayListCheckGroup::IntroBitBtnClick() {
  const int list = ChosenList();
  if (list < 0) return ShowInfoBox(window_, QString::fromUtf8(kNoListChosen));
  // The list number doubles as the play mode number, 0 for LIST0 and 1 for LIST1. The call runs
  // the mode's handler if the button was not yet checked, which stores PLAYMOD and may request a
  // stop.
  modePanel_.SelectPlayMode(list);
  modePanel_.PutOrderDown(0);
  // PutOrderDown changes only the button, so the setting has to be stored separately, and before
  // the signal below starts the play.
  ctx_.st.settings.RNDMODE = 0;
  modePanel_.PutCycleDown(0);
  ctx_.st.settings.CYCMODE = 0;
  emit introPlayRequested();
  ctx_.st.IntroSeconds = static_cast<int16_t>(IntroScrollBar->value());
}

}  // namespace lyran
