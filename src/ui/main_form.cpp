/*
 * Builds the bar from tables of designed places, routes its presses and clicks to handlers, and
 * shows what the player reports. The constructor makes a usable window with default looks;
 * FormCreate then loads the settings and applies them, so it has to run before the window reflects
 * the user's choices. Handlers change the shared AppState directly and then emit signals, by which
 * the rest of the program follows. Title bar and stay-on-top are kept as two flags, from which
 * ApplyWindowFlags rebuilds the whole window flag set.
 */
#include "ui/main_form.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "core/file_system.h"
#include "core/position_file.h"
#include "core/settings_file.h"
#include "core/start_directories.h"
#include "ui/bevel_panel.h"
#include "ui/control_events.h"
#include "ui/error_guard.h"
#include "ui/hint_placer.h"
#include "ui/picture_box.h"
#include "ui/picture_button.h"
#include "ui/qt_text.h"

namespace lyran {
namespace {

const QColor kDisplayColour{128, 255, 255};
const QColor kErrorColour{255, 255, 0};
constexpr int kDisplayFontPixels = 17;
// Indexed by PLAYMOD, 0 to 5: mode 3 shows "P". A new mode needs a letter here and new limits in
// ShowModeLetter and InfoLabelMouseDown.
constexpr char kModeLetters[] = "012PAE";
// Indexed by RNDMODE, which StepOrderMode brings into 0 to 2 before the lookup.
const char* const kOrderHints[] = {" NOR", " NEW", " RND"};

// A picture control of the bar: the member that holds it, its name, its picture, its
// designed place and its hint, in one row.
template <typename Control>
struct Design {
  // A pointer to member lets one loop create the control and store it in the right public field of
  // the window.
  Control* TMainForm::*member;
  const char* name;
  const char* picture;
  QRect place;
  const char* hint;
};

// The buttons in Panel4 (window buttons) and in Panel2 (transport and setup).
const Design<PictureButton> kWindowButtons[] = {
    {&TMainForm::PowBitBtn, "PowBitBtn", "power", {3, 2, 25, 15}, "LYRAN95を終了する"},
    {&TMainForm::IcoBitBtn, "IcoBitBtn", "icon", {3, 18, 25, 15}, "左クリックでアイコン、右クリックでリモコンにする"},
    {&TMainForm::BarBitBtn, "BarBitBtn", "bar", {3, 34, 25, 15}, "タイトルバー表示をＯＮ・ＯＦＦする"},
};
const Design<PictureButton> kTransportButtons[] = {
    {&TMainForm::BackBitBtn, "BackBitBtn", "back", {44, 40, 25, 19}, "前の曲に戻る"},
    {&TMainForm::NextBitBtn, "NextBitBtn", "next", {68, 40, 25, 19}, "次の曲に移る"},
    {&TMainForm::PlayBitBtn, "PlayBitBtn", "play_off", {98, 40, 75, 19}, "プレイおよびポーズ解除をする"},
    {&TMainForm::PauseBitBtn, "PauseBitBtn", "pause_off", {178, 40, 33, 19}, "ポーズにする"},
    {&TMainForm::StopBitBtn, "StopBitBtn", "stop", {210, 40, 41, 19}, "ストップにする"},
    {&TMainForm::SetUpBitBtn, "SetUpBitBtn", "setup", {256, 40, 53, 19}, "設定ウィンドウを開く（右クリックで単曲再生）"},
};
// The volume pictures in Panel1, hidden until volume control works.
const Design<PictureBox> kVolumePictures[] = {
    {&TMainForm::VolImage, "VolImage", "volume", {15, 63, 175, 8}, "音量制御ウィンドウを開く"},
    {&TMainForm::RefDownImage, "RefDownImage", "ref_down", {201, 63, 15, 8}, "基準音量値を下げる"},
    {&TMainForm::DownImage, "DownImage", "down", {220, 63, 15, 8}, "一時的に実音量を下げる"},
    {&TMainForm::UpImage, "UpImage", "up", {240, 63, 15, 8}, "一時的に実音量を上げる"},
    {&TMainForm::RefUpImage, "RefUpImage", "ref_up", {258, 63, 15, 8}, "基準音量値を上げる"},
};

// Children are placed by their designed coordinates inside the parent's border.
template <typename W>
W* Place(W* control, const char* name, const QRect& designed) {
  control->setObjectName(QString::fromLatin1(name));
  QPoint origin;
  // A parent that is not a BevelPanel, such as the form itself, leaves the origin at (0, 0). The
  // origin is read once here, so a later change of the panel's border does not move its children.
  if (auto* panel = qobject_cast<BevelPanel*>(control->parentWidget())) origin = panel->ClientOrigin();
  control->setGeometry(designed.translated(origin));
  return control;
}

BevelPanel* MakePanel(QWidget* parent, const char* name, const QRect& designed, BevelPanel::Bevel bevel,
                      const QColor& face = bar_colours::kFace) {
  auto* panel = Place(new BevelPanel(parent), name, designed);
  panel->SetBevel(bevel);
  panel->SetFace(face);
  return panel;
}

void SetColours(QWidget* w, const QColor& text, const QColor& background) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Window, background);
  w->setPalette(p);
  // Without this a child widget does not paint the Window colour of its palette, and its parent
  // would show through.
  w->setAutoFillBackground(true);
}

QLabel* MakeCaption(QWidget* parent, const char* name, const QRect& designed, Qt::Alignment align) {
  auto* label = Place(new QLabel(parent), name, designed);
  // Plain text: an "&" in a title is a character, never a mnemonic.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align | Qt::AlignVCenter);
  label->setMargin(0);
  label->setIndent(0);
  SetColours(label, kDisplayColour, Qt::black);
  return label;
}

// The mode letter's 9-pixel column was designed for a narrow bitmap sans; a wider
// system face is condensed just enough for every letter to fit.
QFont ModeLetterFont(int width) {
  QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  font.setPixelSize(kDisplayFontPixels);
  font.setBold(true);
  int widest = 0;
  for (const char* c = kModeLetters; *c; ++c) {
    // Measured at full width, before any stretch is set, so that the percentage below starts from
    // 100.
    widest = std::max(widest, QFontMetrics(font).horizontalAdvance(QChar::fromLatin1(*c)));
  }
  // A widest letter of 12 pixels in a 9-pixel column gives 75 percent; one of 20 would give 45 and
  // is held at 50. The division rounds down, towards the narrower face.
  if (widest > width) font.setStretch(std::max(50, 100 * width / widest));
  return font;
}

}  // namespace

// The order matters: connecting and laying out both dereference the controls that BuildControls
// creates. The device is only stored, and may be null.
TMainForm::TMainForm(AppState& st, SequencerDevice* device, QWidget* parent)
    : QWidget(parent), st_(st), device_(device) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("LYRAN95"));
  // The form's own colour, the button shadow, shows nowhere but in gaps between pieces.
  SetColours(this, kDisplayColour, bar_colours::kDark);
  BuildControls();
  ConnectControls();
  ApplyWindowFlags();
  ApplyBodyLayout(DeluxeBodyLayout());
}

TMainForm::~TMainForm() = default;

// Parents are made before their children, and Qt's parent ownership deletes them all with the
// window, so the public pointers are never deleted by hand.
void TMainForm::BuildControls() {
  using Bevel = BevelPanel::Bevel;
  SideLImage = Place(new PictureBox(QStringLiteral("side_left"), this), "SideLImage", {0, 0, 15, 75});
  Panel1 = MakePanel(this, "Panel1", {15, 0, 321, 75}, Bevel::Raised);
  // Border and bevel width are settled before the first child of Panel1 is placed, because Place
  // takes the panel's origin at that moment.
  Panel1->SetBorder(true);
  Panel1->SetBevel(Bevel::Raised, 2);
  SideRImage = Place(new PictureBox(QStringLiteral("side_right"), this), "SideRImage", {335, 0, 15, 75});

  Panel2 = MakePanel(Panel1, "Panel2", {0, 0, 319, 63}, Bevel::Raised);
  Panel3 = MakePanel(Panel2, "Panel3", {44, 6, 265, 35}, Bevel::Raised);
  MarkImage = Place(new PictureBox(QStringLiteral("mark"), Panel3), "MarkImage", {4, 4, 32, 29});
  Panel5 = MakePanel(Panel3, "Panel5", {36, 6, 221, 25}, Bevel::Lowered, Qt::black);

  DispPanel = MakeCaption(Panel5, "DispPanel", {8, 4, 185, 18}, Qt::AlignLeft);
  QFont display(QStringLiteral("IPAGothic"));
  display.setPixelSize(kDisplayFontPixels);
  display.setBold(true);
  display.setItalic(true);
  DispPanel->setFont(display);
  DispPanel->setText(QStringLiteral(" presented by N-Kei"));
  SetHint(DispPanel, QStringLiteral("曲名表示(クリックで演奏リストを表示)"));

  InfoLabel = MakeCaption(Panel5, "InfoLabel", {205, 3, 9, 16}, Qt::AlignRight);
  InfoLabel->setFont(ModeLetterFont(9));
  SetHint(InfoLabel, QStringLiteral("モード表示欄（停止時のクリックでモード切替）"));

  Panel4 = MakePanel(Panel2, "Panel4", {9, 6, 31, 51}, Bevel::Lowered, bar_colours::kFaceDeep);
  auto makeButtons = [this](const auto& designs, QWidget* parent) {
    for (const auto& d : designs) {
      // The control is stored before SetHint runs, since the hint table is keyed by its pointer.
      this->*d.member = Place(new PictureButton(QString::fromLatin1(d.picture), parent), d.name, d.place);
      SetHint(this->*d.member, QString::fromUtf8(d.hint));
    }
  };
  makeButtons(kWindowButtons, Panel4);
  makeButtons(kTransportButtons, Panel2);
  for (const auto& d : kVolumePictures) {
    PictureBox* picture = Place(new PictureBox(QString::fromLatin1(d.picture), Panel1), d.name, d.place);
    SetHint(picture, QString::fromUtf8(d.hint));
    // Hidden explicitly, which is the state VolumeImagesVisible reads back.
    picture->hide();
    ControlEvents::Of(picture)->OfferPressAction();
    this->*d.member = picture;
  }
  ModeImage = Place(new PictureBox(QStringLiteral("order"), Panel1), "ModeImage", {285, 63, 20, 8});
  hints_.insert(ModeImage, QString());  // set from RNDMODE by the settings or the switch
}

// The window's own controls; a press on a panel, a side picture or the mark drags.
void TMainForm::ConnectControls() {
  for (QWidget* handle : {static_cast<QWidget*>(SideLImage), static_cast<QWidget*>(SideRImage),
                          static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Panel2),
                          static_cast<QWidget*>(Panel3), static_cast<QWidget*>(MarkImage)}) {
    ConnectGuarded(ControlEvents::Of(handle), &ControlEvents::pressed, this, &TMainForm::Panel3MouseDown);
  }
  for (QWidget* pressable : {static_cast<QWidget*>(DispPanel), static_cast<QWidget*>(InfoLabel),
                             static_cast<QWidget*>(ModeImage)}) {
    ControlEvents::Of(pressable)->OfferPressAction();
  }
  ConnectGuarded(ControlEvents::Of(DispPanel), &ControlEvents::clicked, this, &TMainForm::DispPanelClick);
  // Listens for the press rather than the click because the handler needs to know the button: left
  // steps forward, another one back.
  ConnectGuarded(ControlEvents::Of(InfoLabel), &ControlEvents::pressed, this,
                 [this](Qt::MouseButton button, QPoint) { InfoLabelMouseDown(button); });
  ConnectGuarded(ControlEvents::Of(ModeImage), &ControlEvents::clicked, this, &TMainForm::ModeImageClick);
  // ModeImage takes its left button from the click above and its right button from the press;
  // ModeImageMouseDown ignores the left press, so one click steps only once.
  ConnectGuarded(ControlEvents::Of(ModeImage), &ControlEvents::pressed, this,
                 [this](Qt::MouseButton button, QPoint) { ModeImageMouseDown(button); });
  ConnectGuarded(PowBitBtn, &QAbstractButton::clicked, this, &TMainForm::PowBitBtnClick);
  ConnectGuarded(IcoBitBtn, &QAbstractButton::clicked, this, &TMainForm::IcoBitBtnClick);
  ConnectGuarded(IcoBitBtn, &PictureButton::rightPressed, this, [this] { IcoBitBtnMouseDown(Qt::RightButton); });
  ConnectGuarded(BarBitBtn, &QAbstractButton::clicked, this, &TMainForm::BarBitBtnClick);
}

std::array<PictureBox*, 5> TMainForm::VolumePictures() const {
  return {VolImage, RefDownImage, DownImage, UpImage, RefUpImage};
}

// The settings must be read before the body design, the stay-on-top flag, the hints and the mode
// letter, which all take their values from them. Placement comes after the layout and the flags,
// because it measures the window with its frame.
void TMainForm::FormCreate(const std::string& programDir, const std::vector<std::string>& parameters) {
  hintPlacer_ = new HintPlacer(this);
  const BodyLayout deluxe = DeluxeBodyLayout();
  ApplyBodyLayout(deluxe);
  SetStartDirectories(st_, programDir, parameters);
  // No value means there is no hint to set, and the order picture keeps the one it has.
  if (auto hint = ReadSettingsFile(st_)) SetOrderHint(ToQt(*hint));
  ApplyBodyLayout(ApplyBodyDesign(deluxe, st_.settings));
  SetStayOnTop(st_.settings.VIWFRNT == 1);
  FindVolumeDeviceStep();
  SetShowHints(st_.settings.USEHNT1 == 1);
  ShowModeLetter();
  PlaceOnScreen(ReadPositionFile(st_));
  ArmAutoStart();
}

void TMainForm::FindVolumeDeviceStep() {
  // Calling an empty std::function throws, so a window without SetCreationSteps simply skips this
  // step; ArmAutoStart does the same.
  if (findVolumeDevice_) findVolumeDevice_();
}

void TMainForm::ArmAutoStart() {
  if (armAutoStart_) armAutoStart_();
}

void TMainForm::ApplyBodyLayout(const BodyLayout& layout) {
  SideRImage->move(layout.sideRLeft, 0);
  SideLImage->move(layout.sideLLeft, 0);
  Panel1->move(layout.panel1Left, 0);
  // A fixed size sets minimum and maximum alike, so the user cannot resize the bar, and each later
  // size change has to go through setFixedSize again.
  setFixedSize(layout.client.width, layout.client.height);
}

QPoint TMainForm::ScreenOrigin() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().topLeft() : QPoint();
}

// Positions are kept relative to the primary screen, whose full geometry is the screen
// the placement rules speak of.
void TMainForm::PlaceOnScreen(bool savedPlace) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the rules still get a size to work with, 640 by 480 at the origin.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
  const Size screenSize{area.width(), area.height()};
  // Includes the title bar and frame when the window has them, unlike height() below, which is the
  // client area alone.
  const QSize whole = frameGeometry().size();
  const Point p = savedPlace ? PlaceMainWindowSaved(st_.positions, screenSize, {whole.width(), whole.height()})
                             : PlaceMainWindowFixed(st_.settings, screenSize, whole.width(), height());
  // Turns the screen-relative point into a desktop one: with the primary screen at (1920, 0), a
  // point of (10, 20) moves the window to (1930, 20). PowBitBtnClick subtracts the same origin
  // when it saves.
  move(area.topLeft() + QPoint(p.x, p.y));
}

void TMainForm::ApplyWindowFlags() {
  // With its title bar the bar has a system menu and a minimise box but cannot be
  // maximised; Qt drops "frameless" from any set that names title bar buttons.
  Qt::WindowFlags flags = Qt::Window;
  if (titleBar_) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  if (stayOnTop_) flags |= Qt::WindowStaysOnTopHint;
  // setWindowFlags hides a window even when nothing changes, so an equal set returns before it.
  if (flags == windowFlags()) return;
  // Must be read before the flags are set, since afterwards the window is hidden in either case.
  const bool visible = isVisible();
  setWindowFlags(flags);
  if (visible) show();  // new flags make a new native window, hidden until shown
}

void TMainForm::SetTitleBar(bool on) {
  titleBar_ = on;
  ApplyWindowFlags();
}

void TMainForm::SetStayOnTop(bool onTop) {
  stayOnTop_ = onTop;
  ApplyWindowFlags();
}

// Replaces an earlier hint of the same control, then renews all tooltips, so the new text obeys
// the current hint setting at once.
void TMainForm::SetHint(QWidget* control, const QString& hint) {
  hints_.insert(control, hint);
  ApplyHints();
}

void TMainForm::SetOrderHint(const QString& hint) { SetHint(ModeImage, hint); }

void TMainForm::SetShowHints(bool show) {
  showHints_ = show;
  ApplyHints();
}

// The order picture shows its hint whatever the window's hint setting is.
void TMainForm::ApplyHints() {
  for (auto it = hints_.cbegin(); it != hints_.cend(); ++it) {
    // The raw pointers used as keys stay valid because the hinted controls are children of this
    // window. The texts remain in the table while hints are off, ready to be shown again.
    it.key()->setToolTip(showHints_ || it.key() == ModeImage ? it.value() : QString());
  }
}

// --- what the player shows ---

void TMainForm::ShowDisplayText(const std::string& cp932Text, int kind) {
  static const std::string kNewMarks = "!1 !2 !3 ";
  std::string text = cp932Text;
  // The first three bytes are looked up anywhere in the marks, so a text shorter than a
  // mark (such as "!1") is dropped as well.
  const std::string head = text.substr(0, 3);
  // "!2 Song" becomes "Song". For a text shorter than three bytes erase stops at its end and
  // leaves it empty. The cut is made on the bytes, before the conversion to Unicode.
  if (!head.empty() && kNewMarks.find(head) != std::string::npos) text.erase(0, 3);
  SetDisplayKind(kind);
  const QString shown = ToQt(text);
  DispPanel->setText(shown);
  emit remoteCaptionChanged(shown);
  emit playerShown();
}

// Kind 0 is upright, 1 italic and 2 upright in the error colour. Any other value returns early and
// keeps the look of the previous text.
void TMainForm::SetDisplayKind(int kind) {
  if (kind < 0 || kind > 2) return;
  QFont font = DispPanel->font();
  font.setBold(true);
  font.setItalic(kind == 1);
  DispPanel->setFont(font);
  QPalette p = DispPanel->palette();
  p.setColor(QPalette::WindowText, kind == 2 ? kErrorColour : kDisplayColour);
  DispPanel->setPalette(p);
}

// Only the text goes; font and colour stay as the last kind left them. The remote caption is not
// signalled here.
void TMainForm::ClearDisplayCaption() {
  DispPanel->setText(QString());
  emit playerShown();
}

void TMainForm::ShowIntroPlayEnd() {
  QFont font = DispPanel->font();
  font.setBold(true);
  font.setItalic(true);
  DispPanel->setFont(font);
  DispPanel->setText(QStringLiteral(".. Intro Play End"));
}

void TMainForm::ShowModeLetter() {
  const int mode = st_.settings.PLAYMOD;
  // The bound keeps a larger stored PLAYMOD from indexing past the letters; the label is then
  // empty.
  InfoLabel->setText(mode < 6 ? QString(QChar::fromLatin1(kModeLetters[mode])) : QString());
}

void TMainForm::SetPlayPicture(bool on) {
  PlayBitBtn->SetPicture(on ? QStringLiteral("play_on") : QStringLiteral("play_off"));
  emit playerShown();
}

void TMainForm::SetPausePicture(bool on) {
  PauseBitBtn->SetPicture(on ? QStringLiteral("pause_on") : QStringLiteral("pause_off"));
  emit playerShown();
}

void TMainForm::ShowVolumeImages(bool visible) {
  for (PictureBox* picture : VolumePictures()) picture->setVisible(visible);
  emit playerShown();
}

// Asks for the pictures' own hidden state. isVisible() would also be false whenever the whole bar
// is hidden or not yet shown, though the pictures were switched on.
bool TMainForm::VolumeImagesVisible() const { return !VolImage->isHidden(); }

// --- handlers ---

DeviceMode TMainForm::Mode() const { return device_ ? device_->Mode() : DeviceMode::NotOpen; }

// Called after the window has been rebuilt or minimised. A paused or stopped device is left alone,
// so this never starts music by itself.
void TMainForm::ReplayWhenPlaying() {
  if (device_ && device_->Mode() == DeviceMode::Playing) device_->Play();
}

void TMainForm::DispPanelClick() { emit playListWindowRequested(); }

void TMainForm::InfoLabelMouseDown(Qt::MouseButton button) {
  const DeviceMode mode = Mode();
  // The mode can change only while nothing is playing or paused, or when there is no device, for
  // which Mode() gives NotOpen.
  if (mode != DeviceMode::Stopped && mode != DeviceMode::NotOpen) return;
  uint8_t& play = st_.settings.PLAYMOD;
  // Wraps at both ends: left goes from 5 to 0, any other button from 0 to 5. A stored value above
  // 5 also returns to 0 on a left press.
  if (button == Qt::LeftButton) play = play >= 5 ? 0 : play + 1;
  else play = play == 0 ? 5 : play - 1;
  ShowModeLetter();
  emit playModeSwitched(play);
}

void TMainForm::StepOrderMode(int step) {
  uint8_t& order = st_.settings.RNDMODE;
  // The added 3 keeps the sum from going negative, where the remainder would be negative too:
  // order 0 with step -1 gives 2 % 3 = 2. The inner remainder first brings a stored value such as
  // 7 down to 1.
  order = static_cast<uint8_t>((order % 3 + step + 3) % 3);
  SetOrderHint(QString::fromLatin1(kOrderHints[order]));
  emit orderModeSwitched(order);
}

void TMainForm::ModeImageClick() { StepOrderMode(+1); }

void TMainForm::ModeImageMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) StepOrderMode(-1);
}

// A failing write throws: the error box shows and the window stays open. A position
// file that could not be read is kept as it is, which no second try would change: the
// error box says so and the program ends as asked.
void TMainForm::PowBitBtnClick() {
  if (st_.settings.POSCTRL == 0) {
    // pos() counts from the window frame, as move() does, so the saved point puts the window back
    // in the same place with or without a title bar.
    const QPoint at = pos() - ScreenOrigin();
    st_.positions.MANHPOS = static_cast<int16_t>(at.x());
    st_.positions.MANVPOS = static_cast<int16_t>(at.y());
    try {
      WritePositionFile(st_);
    } catch (const UnreadFileKept& kept) {
      ShowErrorBox(this, QString::fromUtf8(kept.what()));
    }
  }
  close();
}

void TMainForm::IcoBitBtnClick() {
  if (st_.settings.ICONACT == 1) {
    // The minimised window is given a title bar for the time being; changeEvent takes it off again
    // after the restore, under the same setting.
    titleBar_ = true;
    ApplyWindowFlags();
  }
  showMinimized();
  if (st_.settings.ICONACT == 1) ReplayWhenPlaying();
}

void TMainForm::IcoBitBtnMouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  // Hiding does not change the window's position, so a receiver of the signal can still read where
  // the bar stood.
  hide();
  emit remoteBarRequested();
}

void TMainForm::BarBitBtnClick() {
  SetTitleBar(!titleBar_);
  // The size is that of the client area, so a title bar adds to the outside and never takes room
  // from the panels.
  setFixedSize(width(), kPanel1Size.height);
  ReplayWhenPlaying();
}

void TMainForm::RestoreFromMinimised() {
  // Goes through the button's own handler, which also resumes playing. With the title bar on, the
  // click removes it and the next line does nothing; with it off, the click adds it and the next
  // line removes it. Both ways end without one.
  BarBitBtn->click();
  if (titleBar_) SetTitleBar(false);
}

void TMainForm::Panel3MouseDown(Qt::MouseButton button, QPoint globalPos) {
  if (button != Qt::LeftButton) return;
  // The handle is null until the native window exists, and startSystemMove returns false where the
  // platform cannot do it; both cases fall through to the manual drag.
  if (QWindow* window = windowHandle(); window && window->startSystemMove()) return;
  // No window manager move: the bar follows the mouse itself until the button is up.
  dragging_ = true;
  // The grip point within the window: a press at (500, 310) on a window at (480, 300) gives (20,
  // 10), and a mouse at (600, 400) then moves it to (580, 390).
  dragOffset_ = globalPos - pos();
  // The press landed on a child control; the grab sends the following moves and the release to
  // this window's own handlers.
  grabMouse();
}

void TMainForm::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  move(event->globalPosition().toPoint() - dragOffset_);
}

void TMainForm::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button during a drag does not end it. The left release must reach
  // releaseMouse, or the window would keep all mouse input.
  if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  releaseMouse();
}

void TMainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  // The states are bit sets, so the minimised bit is tested by itself: it was set before and is
  // clear now, whatever else changed.
  const bool restored = (old & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized);
  // The new frame is set once the restore has been carried out.
  if (restored && st_.settings.ICONACT == 1) {
    // With this as the context object, the call is dropped if the window is destroyed first.
    // Guarded is needed inside because the timer calls the lambda directly, outside
    // ConnectGuarded.
    QTimer::singleShot(0, this, [this] { Guarded(this, [this] { RestoreFromMinimised(); }); });
  }
}

// Both the title bar's close button and PowBitBtnClick's close() arrive here, so closed() is the
// one signal for either way out.
void TMainForm::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

}  // namespace lyran
