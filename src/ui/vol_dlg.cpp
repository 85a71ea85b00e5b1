/*
 * Builds the volume window from fixed pixel positions and turns its clicks into calls on the level
 * model, whose view it is from the end of the constructor until the destructor. A button's down
 * state and its yellow mark are separate: clicks and the model's SetDigitDown change the first,
 * MarkDigit the second. SpeedButton holds both rows in one array, so the index tells a digit (n)
 * from the set-and-close button under it (n + 10). Placement needs SetMainWindow first and does
 * nothing without it.
 */
#include "ui/vol_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "core/placement.h"
#include "ui/error_guard.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitVolDlgResources() { Q_INIT_RESOURCE(vol_dlg); }

namespace lyran {
namespace {

// Wide enough for ten digits: the last starts at 6 + 9 * 26 = 240 and ends at 264, which leaves
// the same 6 pixels as on the left.
constexpr QSize kClientSize{270, 88};
const QColor kActualColour(255, 255, 0);   // 00FFFF as the original's BGR colour value
const QColor kDigitColour(Qt::black);
// Yellow on a light button face can hardly be read: the actual level's button is dark.
const QColor kActualFace(72, 72, 72);

const char* const kDigitHint = "基準音量を設定する";
const char* const kSetAndCloseHint = "基準音量を設定した後でウィンドウを閉じる";
const char* const kDownHint = "音量を一時的に下げる";
const char* const kUpHint = "音量を一時的に上げる";
const char* const kCloseHint = "このウィンドウを閉じる";

// Without a focus policy a click on the button leaves the keyboard focus where it was.
QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QRect& place) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setGeometry(place);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void MarkButton(QToolButton* button, bool actual) {
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, actual ? kActualColour : kDigitColour);
  // The plain face comes from the application's palette, since the button's own may still hold the
  // dark face of an earlier mark.
  palette.setColor(QPalette::Button, actual ? kActualFace : QApplication::palette(button).color(QPalette::Button));
  button->setPalette(palette);
}

}  // namespace

TVolDlg::TVolDlg(AppState& st, VolumeControl& volume, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      st_(st),
      volume_(volume),
      placement_(new FramedPlacement(this, [this] { PlaceBesideNow(); })) {
  // Must run before BuildControls, whose icons are loaded from these resources.
  InitVolDlgResources();
  setObjectName(QStringLiteral("VolDlg"));
  setWindowTitle(QStringLiteral("VOLUME CONTROL"));
  setFixedSize(kClientSize);
  setModal(false);
  BuildControls();
  ConnectControls();
  FormCreate();
  // Last, because the model's calls to its view reach into SpeedButton, which is filled by now.
  volume_.SetView(this);
}

// Detaches the view so that the model keeps no pointer to a destroyed window; the model must
// therefore outlive this one.
TVolDlg::~TVolDlg() { volume_.SetView(nullptr); }

void TVolDlg::BuildControls() {
  VolPanel = new QWidget(this);
  VolPanel->setObjectName(QStringLiteral("VolPanel"));
  VolPanel->setGeometry(QRect(QPoint(0, 0), kClientSize));

  Label1 = new QLabel(QStringLiteral("REFERENCE"), VolPanel);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 3, 120, 15);

  QFont digitFont = font();
  digitFont.setBold(true);
  digitFont.setPointSize(8);
  for (int n = 0; n < 10; ++n) {
    // A pitch of 26 leaves 2 pixels between digits: digit 3 starts at 84 and ends before 108. The
    // button below is inset by 4 on both sides (4 + 16 + 4 = 24), which centres it.
    const int left = 6 + n * 26;
    QToolButton* digit = MakeSpeedButton(VolPanel, QStringLiteral("SpeedButton%1").arg(n), {left, 19, 24, 24});
    digit->setText(QString::number(n));
    digit->setFont(digitFont);
    digit->setCheckable(true);
    MarkButton(digit, false);
    SpeedButton[n] = digit;

    QToolButton* below = MakeSpeedButton(VolPanel, QStringLiteral("SpeedButton%1").arg(n + 10), {left + 4, 45, 16, 10});
    below->setCheckable(true);
    SpeedButton[n + 10] = below;
  }

  VolDownSpeedButton = MakeSpeedButton(VolPanel, QStringLiteral("VolDownSpeedButton"), {6, 60, 32, 24});
  VolDownSpeedButton->setIcon(QIcon(QStringLiteral(":/vol_dlg/vol_down.svg")));
  VolUpSpeedButton = MakeSpeedButton(VolPanel, QStringLiteral("VolUpSpeedButton"), {40, 60, 32, 24});
  VolUpSpeedButton->setIcon(QIcon(QStringLiteral(":/vol_dlg/vol_up.svg")));

  CloseBitBtn = new QPushButton(QStringLiteral("CLOSE"), VolPanel);
  CloseBitBtn->setObjectName(QStringLiteral("CloseBitBtn"));
  CloseBitBtn->setGeometry(190, 60, 74, 24);
}

void TVolDlg::ConnectControls() {
  for (int n = 0; n < 20; ++n) {
    // The clicked signal is not emitted by setChecked, so the model can press and release buttons
    // without running this handler again.
    ConnectGuarded(SpeedButton[n], &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n); });
  }
  ConnectGuarded(VolDownSpeedButton, &QToolButton::clicked, this, &TVolDlg::VolDownSpeedButtonClick);
  ConnectGuarded(VolUpSpeedButton, &QToolButton::clicked, this, &TVolDlg::VolUpSpeedButtonClick);
  ConnectGuarded(CloseBitBtn, &QPushButton::clicked, this, &TVolDlg::CloseBitBtnClick);
}

// Any value of USEHNT2 other than 1 leaves the hints off.
void TVolDlg::FormCreate() { SetHintsShown(st_.settings.USEHNT2 == 1); }

void TVolDlg::SetHintsShown(bool shown) {
  // An empty string removes a tooltip set earlier, so the same pass switches the hints on and off.
  auto hint = [shown](const char* text) { return shown ? QString::fromUtf8(text) : QString(); };
  for (int n = 0; n < 20; ++n) SpeedButton[n]->setToolTip(hint(n < 10 ? kDigitHint : kSetAndCloseHint));
  VolDownSpeedButton->setToolTip(hint(kDownHint));
  VolUpSpeedButton->setToolTip(hint(kUpHint));
  CloseBitBtn->setToolTip(hint(kCloseHint));
}

// A click by the user presses its button in its group first, as a speed button does;
// the handler then decides whether a digit stays down.
void TVolDlg::SpeedButtonClick(int n) {
  const int group = n < 10 ? 0 : 10;
  // Qt has already toggled the clicked button, so a second click on one that was down would leave
  // it up; the loop presses it again and releases the rest of its row. For n = 13 the group is 10,
  // only index 13 stays down, and the model gets 3.
  for (int i = 0; i < 10; ++i) SpeedButton[group + i]->setChecked(group + i == n);
  if (n < 10) volume_.ChooseReferenceLevel(n);
  else volume_.ChooseReferenceAndClose(n - 10);
}

void TVolDlg::VolDownSpeedButtonClick() { volume_.TemporaryDown(); }

void TVolDlg::VolUpSpeedButtonClick() { volume_.TemporaryUp(); }

void TVolDlg::CloseBitBtnClick() { hide(); }

// Pressing a digit releases the other nine, while releasing one leaves the others as they are. A
// number outside 0..9 is ignored.
void TVolDlg::SetDigitDown(int n, bool down) {
  if (n < 0 || n > 9) return;
  if (down) {
    for (int i = 0; i < 10; ++i) SpeedButton[i]->setChecked(i == n);
  } else {
    SpeedButton[n]->setChecked(false);
  }
}

void TVolDlg::SetAllSetAndCloseUp() {
  for (int n = 10; n < 20; ++n) SpeedButton[n]->setChecked(false);
}

// With -1 no index matches, so every digit goes back to the plain look. The signal is sent even
// when the level is the same as before.
void TVolDlg::MarkDigit(int n) {
  for (int i = 0; i < 10; ++i) MarkButton(SpeedButton[i], i == n);
  emit actualLevelMarked(n);
}

void TVolDlg::PlaceBeside(int mainWidth, int mainClientHeight, const QRect& screen) {
  const QSize own = frameGeometry().size();
  const Point p = PlaceVolumeWindow(st_.settings, {screen.width(), screen.height()}, mainWidth,
                                    mainClientHeight, {own.width(), own.height()});
  // The rule is given only the screen's size, so its result counts from the screen's corner: x =
  // 100 on a screen whose left edge is 1920 becomes 2020.
  move(screen.left() + p.x, screen.top() + p.y);
}

// Beside the main window by the window's real frame, also the first time it shows.
void TVolDlg::PlaceBesideMainWindow() { placement_->Place(); }

void TVolDlg::PlaceBesideNow() {
  // The QPointer is null before SetMainWindow and again once the main window is destroyed; the
  // window then stays where it is.
  if (!mainWindow_) return;
  QScreen* screen = QApplication::primaryScreen();
  if (!screen) return;
  PlaceBeside(mainWindow_->frameGeometry().width(), mainWindow_->height(), screen->geometry());
}

void TVolDlg::ShowAndRaise() {
  show();
  raise();
  activateWindow();
}

}  // namespace lyran
