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
  palette.setColor(QPalette::Button, actual ? kActualFace : QApplication::palette(button).color(QPalette::Button));
  button->setPalette(palette);
}

}  // namespace

TVolDlg::TVolDlg(PlayerContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      control_(ctx, *this) {
  InitVolDlgResources();
  setObjectName(QStringLiteral("VolDlg"));
  setWindowTitle(QStringLiteral("VOLUME CONTROL"));
  setFixedSize(kClientSize);
  setModal(false);
  BuildControls();
  FormCreate();
}

void TVolDlg::BuildControls() {
  volPanel_ = new QWidget(this);
  volPanel_->setObjectName(QStringLiteral("VolPanel"));
  volPanel_->setGeometry(QRect(QPoint(0, 0), kClientSize));

  auto* label = new QLabel(QStringLiteral("REFERENCE"), volPanel_);
  label->setObjectName(QStringLiteral("Label1"));
  label->setGeometry(8, 3, 120, 15);

  QFont digitFont = font();
  digitFont.setBold(true);
  digitFont.setPointSize(8);
  for (int n = 0; n < 10; ++n) {
    const int left = 6 + n * 26;
    QToolButton* digit = MakeSpeedButton(volPanel_, QStringLiteral("SpeedButton%1").arg(n), {left, 19, 24, 24});
    digit->setText(QString::number(n));
    digit->setFont(digitFont);
    digit->setCheckable(true);
    MarkButton(digit, false);
    connect(digit, &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n); });
    digits_[n] = digit;

    QToolButton* below = MakeSpeedButton(volPanel_, QStringLiteral("SpeedButton%1").arg(n + 10), {left + 4, 45, 16, 10});
    below->setCheckable(true);
    connect(below, &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n + 10); });
    setAndClose_[n] = below;
  }

  volDown_ = MakeSpeedButton(volPanel_, QStringLiteral("VolDownSpeedButton"), {6, 60, 32, 24});
  volDown_->setIcon(QIcon(QStringLiteral(":/vol_dlg/vol_down.svg")));
  connect(volDown_, &QToolButton::clicked, this, [this] { VolDownSpeedButtonClick(); });
  volUp_ = MakeSpeedButton(volPanel_, QStringLiteral("VolUpSpeedButton"), {40, 60, 32, 24});
  volUp_->setIcon(QIcon(QStringLiteral(":/vol_dlg/vol_up.svg")));
  connect(volUp_, &QToolButton::clicked, this, [this] { VolUpSpeedButtonClick(); });

  close_ = new QPushButton(QStringLiteral("CLOSE"), volPanel_);
  close_->setObjectName(QStringLiteral("CloseBitBtn"));
  close_->setGeometry(190, 60, 74, 24);
  connect(close_, &QPushButton::clicked, this, [this] { CloseBitBtnClick(); });
}

void TVolDlg::FormCreate() { SetHintsShown(ctx_.st.settings.USEHNT2 == 1); }

void TVolDlg::SetHintsShown(bool shown) {
  auto hint = [shown](const char* text) { return shown ? QString::fromUtf8(text) : QString(); };
  for (QToolButton* b : digits_) b->setToolTip(hint(kDigitHint));
  for (QToolButton* b : setAndClose_) b->setToolTip(hint(kSetAndCloseHint));
  volDown_->setToolTip(hint(kDownHint));
  volUp_->setToolTip(hint(kUpHint));
  close_->setToolTip(hint(kCloseHint));
}

// A click by the user presses its button in its group first, as a speed button does;
// the handler then decides whether a digit stays down.
void TVolDlg::SpeedButtonClick(int n) {
  auto& group = n < 10 ? digits_ : setAndClose_;
  const int index = n % 10;
  for (int i = 0; i < 10; ++i) group[i]->setChecked(i == index);
  Guarded(this, [&] {
    if (n < 10) control_.ChooseReferenceLevel(n);
    else control_.ChooseReferenceAndClose(n - 10);
  });
}

void TVolDlg::VolDownSpeedButtonClick() {
  Guarded(this, [&] { control_.TemporaryDown(); });
}

void TVolDlg::VolUpSpeedButtonClick() {
  Guarded(this, [&] { control_.TemporaryUp(); });
}

void TVolDlg::CloseBitBtnClick() { hide(); }

void TVolDlg::SetDigitDown(int n, bool down) {
  if (n < 0 || n > 9) return;
  if (down) {
    for (int i = 0; i < 10; ++i) digits_[i]->setChecked(i == n);
  } else {
    digits_[n]->setChecked(false);
  }
}

void TVolDlg::SetAllSetAndCloseUp() {
  for (QToolButton* b : setAndClose_) b->setChecked(false);
}

void TVolDlg::MarkDigit(int n) {
  for (int i = 0; i < 10; ++i) MarkButton(digits_[i], i == n);
  emit actualLevelMarked(n);
}

void TVolDlg::PlaceBeside(int mainWidth, int mainClientHeight, const QRect& screen) {
  const QSize own = frameGeometry().size();
  const Point p = PlaceVolumeWindow(ctx_.st.settings, {screen.width(), screen.height()}, mainWidth,
                                    mainClientHeight, {own.width(), own.height()});
  move(screen.left() + p.x, screen.top() + p.y);
}

void TVolDlg::PlaceBesideMainWindow() {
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
