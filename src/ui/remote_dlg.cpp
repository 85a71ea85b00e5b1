#include "ui/remote_dlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <cmath>

#include "ui/bevel_panel.h"
#include "ui/control_events.h"
#include "ui/error_guard.h"
#include "ui/picture_button.h"
#include "ui/window_blocker.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitRemoteDlgResources() { Q_INIT_RESOURCE(remote_dlg); }

namespace lyran {
namespace {

constexpr QSize kDesignedClient{319, 19};
constexpr int kRowHeight = 19;
const QColor kExitColour{255, 0, 0};
const QColor kHandleText{0xc8, 0xcc, 0xd2};

// One control of the strip, left to right: its name, width, picture and hint. The drag
// handle is the one control that is no button.
struct Control {
  PictureButton* TRemoteDlg::*button;
  const char* name;
  int width;
  const char* picture;
  const char* hint;
};

const Control kControls[] = {
    {&TRemoteDlg::PowBitBtn, "PowBitBtn", 22, "remote_power", "終了する"},
    {nullptr, "FreePanel", 22, nullptr, "タイトルバーなしの時、左ドラッグで移動する"},
    {&TRemoteDlg::ViewBitBtn, "ViewBitBtn", 22, nullptr, "演奏リストをON･OFFする"},
    {&TRemoteDlg::BackBitBtn, "BackBitBtn", 22, "remote_back", nullptr},
    {&TRemoteDlg::NextBitBtn, "NextBitBtn", 22, "remote_next", nullptr},
    {&TRemoteDlg::PlayBitBtn, "PlayBitBtn", 24, "remote_play", nullptr},
    {&TRemoteDlg::PauseBitBtn, "PauseBitBtn", 24, "remote_pause", nullptr},
    {&TRemoteDlg::StopBitBtn, "StopBitBtn", 24, "remote_stop", nullptr},
    {&TRemoteDlg::ExitBitBtn, "ExitBitBtn", 47, "remote_exit", "本体表示に切り替える"},
    {&TRemoteDlg::DownBitBtn, "DownBitBtn", 11, "remote_ref_down", "基準音量を下げる"},
    {&TRemoteDlg::LeftBitBtn, "LeftBitBtn", 22, "remote_vol_down", "音量を一時下げる"},
    {&TRemoteDlg::RightBitBtn, "RightBitBtn", 22, "remote_vol_up", "音量を一時上げる"},
    {&TRemoteDlg::UpBitBtn, "UpBitBtn", 11, "remote_ref_up", "基準音量を上げる"},
    {&TRemoteDlg::BarBitBtn, "BarBitBtn", 22, "remote_bar", "タイトルバーをON･OFFする"},
};

// With its title bar the strip has a system menu, a minimise box and a close box but
// cannot be resized or maximised; in both states it stays above other windows.
Qt::WindowFlags StripFlags(bool titleBar) {
  Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint;
  if (titleBar) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  return flags;
}

// Halves round to even, as the original's rounding did.
int Nearest(double value) { return static_cast<int>(std::lrint(value)); }

}  // namespace

TRemoteDlg::TRemoteDlg(AppState& st, VolumeControl& volume, QWidget* parent)
    : QWidget(parent, StripFlags(true)), st_(st), volume_(volume) {
  InitRemoteDlgResources();
  setObjectName(QStringLiteral("RemoteDlg"));
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, bar_colours::kFace);
  setPalette(face);
  BuildControls();
  ConnectControls();
  SetClientSize(kDesignedClient.width(), kDesignedClient.height());
  FormCreate();
}

TRemoteDlg::~TRemoteDlg() = default;

void TRemoteDlg::BuildControls() {
  int left = 0;
  for (const Control& c : kControls) {
    QWidget* control;
    if (c.button) {
      auto* button = new PictureButton(c.picture ? QString::fromLatin1(c.picture) : QString(), this);
      this->*c.button = button;
      control = button;
    } else {
      FreePanel = new QLabel(QStringLiteral("＊"), this);
      control = FreePanel;
    }
    control->setObjectName(QString::fromLatin1(c.name));
    control->setGeometry(left, 0, c.width, kRowHeight);
    left += c.width;
  }

  // A single black border around the bar's graphite, the caption light on it.
  FreePanel->setAlignment(Qt::AlignCenter);
  FreePanel->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; background: %2; color: %3; }")
                               .arg(bar_colours::kBorder.name(), bar_colours::kFace.name(), kHandleText.name()));
  QFont handleFont(QStringLiteral("IPAGothic"));
  handleFont.setPixelSize(13);
  FreePanel->setFont(handleFont);

  ViewBitBtn->setText(QStringLiteral("L"));
  // The system's fixed font may be one that fontconfig lists without its spacing; the
  // monospace family with the Monospace hint finds a fixed-pitch face on every machine.
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFixedPitch(true);
  fixed.setPixelSize(13);
  fixed.setBold(true);
  ViewBitBtn->setFont(fixed);

  QFont bold = ExitBitBtn->font();
  bold.setBold(true);
  ExitBitBtn->setFont(bold);
  QPalette red = ExitBitBtn->palette();
  red.setColor(QPalette::ButtonText, kExitColour);
  ExitBitBtn->setPalette(red);
}

void TRemoteDlg::ConnectControls() {
  const std::pair<PictureButton*, void (TRemoteDlg::*)()> clicks[] = {
      {PowBitBtn, &TRemoteDlg::PowBitBtnClick},     {ViewBitBtn, &TRemoteDlg::ViewBitBtnClick},
      {BackBitBtn, &TRemoteDlg::BackBitBtnClick},   {NextBitBtn, &TRemoteDlg::NextBitBtnClick},
      {PlayBitBtn, &TRemoteDlg::PlayBitBtnClick},   {PauseBitBtn, &TRemoteDlg::PauseBitBtnClick},
      {StopBitBtn, &TRemoteDlg::StopBitBtnClick},   {ExitBitBtn, &TRemoteDlg::ExitBitBtnClick},
      {DownBitBtn, &TRemoteDlg::DownBitBtnClick},   {LeftBitBtn, &TRemoteDlg::LeftBitBtnClick},
      {RightBitBtn, &TRemoteDlg::RightBitBtnClick}, {UpBitBtn, &TRemoteDlg::UpBitBtnClick},
      {BarBitBtn, &TRemoteDlg::BarBitBtnClick},
  };
  for (const auto& [button, handler] : clicks) ConnectGuarded(button, &QAbstractButton::clicked, this, handler);
  ConnectGuarded(ControlEvents::Of(FreePanel), &ControlEvents::pressed, this, &TRemoteDlg::FreePanelMouseDown);
  ConnectGuarded(ControlEvents::Of(FreePanel), &ControlEvents::moved, this, &TRemoteDlg::FreePanelMouseMove);
}

void TRemoteDlg::FormCreate() { SetHintsShown(st_.settings.USEHNT2 == 1); }

void TRemoteDlg::SetHintsShown(bool shown) {
  for (const Control& c : kControls) {
    if (!c.hint) continue;
    QWidget* control = c.button ? static_cast<QWidget*>(this->*c.button) : FreePanel;
    control->setToolTip(shown ? QString::fromUtf8(c.hint) : QString());
  }
}

int TRemoteDlg::RemoteBarWidth() const {
  return 3 * PlayBitBtn->width() + 9 * BackBitBtn->width() + ExitBitBtn->width();
}

// The strip cannot be resized by the user: its size is always set from its buttons.
void TRemoteDlg::SetClientSize(int width, int height) { setFixedSize(width, height); }

void TRemoteDlg::OpenAt(QPoint mainTopLeft, VolumeButtons enabled) {
  if (loop_) return;
  SetClientSize(RemoteBarWidth(), BackBitBtn->height());
  PlaceAt(mainTopLeft);
  RightBitBtn->setEnabled(enabled.right);
  LeftBitBtn->setEnabled(enabled.left);
  UpBitBtn->setEnabled(enabled.up);
  DownBitBtn->setEnabled(enabled.down);

  WindowBlocker blocker(this);
  const StandInLoop standIn;
  QEventLoop loop;
  loop_ = &loop;
  QPointer<TRemoteDlg> self(this);
  show();
  loop.exec(QEventLoop::DialogExec);
  if (self) loop_ = nullptr;
}

// --- handlers ---

void TRemoteDlg::PowBitBtnClick() {
  emit powerRequested();
  close();
}

// Unlike the main window's display click, no auto-close timer is armed.
void TRemoteDlg::ViewBitBtnClick() {
  if (st_.ViewShown) {
    emit playListCloseRequested();
    return;
  }
  emit playListShowRequested();
  st_.ViewShown = true;
}

void TRemoteDlg::ExitBitBtnClick() {
  if (!titleBar_) BarBitBtn->click();
  close();
}

// Off: the place is kept and the bare strip jumps so that the mouse is at its vertical
// middle, its left edge staying. On: back to the kept place, wherever it was dragged.
void TRemoteDlg::BarBitBtnClick() {
  const QPoint mouse = QCursor::pos();
  const bool visible = isVisible();
  if (titleBar_) {
    st_.RemoteSavedLeft = static_cast<int16_t>(x());
    st_.RemoteSavedTop = static_cast<int16_t>(y());
    const int left = x();
    SetTitleBar(false);
    PlaceAt({left, mouse.y() - BackBitBtn->height() / 2});
  } else {
    SetTitleBar(true);
    PlaceAt({st_.RemoteSavedLeft, st_.RemoteSavedTop});
  }
  if (visible) show();
}

// A new frame makes a new native window, hidden until it is shown again; it is shown
// once it has its size and place.
void TRemoteDlg::SetTitleBar(bool on) {
  titleBar_ = on;
  setWindowFlags(StripFlags(on));
  SetClientSize(RemoteBarWidth(), BackBitBtn->height());
  FreePanel->setCursor(on ? Qt::ArrowCursor : Qt::SizeAllCursor);
}

bool TRemoteDlg::MayDrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const {
  return !titleBar_ && buttons == Qt::LeftButton &&
         !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// The mouse is held at one tenth of the strip's width, where the handle sits, and at
// half its height.
void TRemoteDlg::FollowMouse(QPoint globalPos) {
  PlaceAt({globalPos.x() - Nearest(width() / 10.0), globalPos.y() - Nearest(height() / 2.0)});
}

// The window's left and top, its frame's when it has one. The bare strip is placed by
// its client area: the frame Qt remembers from before a re-creation must not count.
void TRemoteDlg::PlaceAt(QPoint topLeft) {
  if (titleBar_) move(topLeft);
  else setGeometry(QRect(topLeft, size()));
}

// Where the window system moves windows itself (a window manager, Wayland), it moves
// the strip from the handle's place; without one the moves below carry it.
void TRemoteDlg::FreePanelMouseDown(Qt::MouseButton button, QPoint globalPos) {
  if (button != Qt::LeftButton || !MayDrag(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()))
    return;
  FollowMouse(globalPos);
  if (QWindow* window = windowHandle()) window->startSystemMove();
}

void TRemoteDlg::FreePanelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint globalPos) {
  if (MayDrag(buttons, modifiers)) FollowMouse(globalPos);
}

void TRemoteDlg::FormShow() { raise(); }

void TRemoteDlg::FormResize() {
  const int row = BackBitBtn->height();
  if (height() != row) SetClientSize(width(), row);
}

void TRemoteDlg::FormClose() {
  if (loop_) loop_->quit();
  emit closed();
}

// --- window events ---

// A re-created window shows without being spontaneous; the window system's own shows
// (a restore) keep the strip's place in the stack anyway.
void TRemoteDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

void TRemoteDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Guarded(this, [this] { FormResize(); });
}

// A message box or dialog that the program shows while the strip is open belongs to the
// main window, which is hidden, so it opens where the strip stands: while it is up the
// strip steps down among the ordinary windows, so that it covers no part of it.
bool TRemoteDlg::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) KeepAboveOthers(false);
  else if (event->type() == QEvent::WindowUnblocked) KeepAboveOthers(true);
  return QWidget::event(event);
}

// Changes the window system's state of the window as it stands, without re-creating it;
// the widget's own flags keep the stay-on-top hint for every re-creation.
void TRemoteDlg::KeepAboveOthers(bool above) {
  QWindow* window = windowHandle();
  if (!window || !isVisible()) return;
  window->setFlag(Qt::WindowStaysOnTopHint, above);
  if (above) raise();
}

void TRemoteDlg::closeEvent(QCloseEvent* event) {
  event->accept();
  Guarded(this, [this] { FormClose(); });
}

}  // namespace lyran
