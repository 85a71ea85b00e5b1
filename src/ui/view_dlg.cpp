/*
 * Shows the song queue in a window of its own and passes the user's choices on: a chosen row goes
 * to the transport, back and next leave as signals, and the document buttons open a text for the
 * song the run stands on. The constructor builds the controls, connects them and then lets
 * FormCreate store the base widths in the shared AppState, from which the width bar works out
 * later sizes. Showing, moving and setting the width from code go through one FramedPlacement,
 * whose callback moves the window back onto the screen. CLOSE and the close timer only hide the
 * window.
 */
#include "ui/view_dlg.h"

#include <QLabel>
#include <QListView>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "core/cp932.h"
#include "core/placement.h"
#include "core/position_file.h"
#include "playlist/document_path.h"
#include "playlist/list_entry.h"
#include "player/transport.h"
#include "ui/error_guard.h"
#include "ui/framed_placement.h"
#include "ui/list_font.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/qt_timer.h"
#include "ui/queue_lines_model.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it has a function of its own out here. The
// constructor calls it before the first icon is loaded.
static void InitViewDlgResources() { Q_INIT_RESOURCE(view_dlg); }

namespace lyran {
namespace {

constexpr QSize kClientSize{314, 311};
constexpr int kRowHeight = 15;
constexpr int kWideFrom = 301;   // bar positions from here on show the version line
constexpr int kVersionGap = 51;  // from the list's base width to the version line

// Rows of 15 pixels, taller only when the list's font needs it, so no line is cut.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The list has uniform item sizes, so the height given for one row serves for all. A font 13
  // pixels high gives rows of 15, one 18 pixels high gives rows of 18.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(kRowHeight, option.fontMetrics.height()));
    return size;
  }
};

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  return button;
}

}  // namespace

// st, transport and launcher are kept by reference and must outlive the window. Qt::Window makes
// it a top-level window even when it has a parent.
TViewDlg::TViewDlg(AppState& st, Transport& transport, Launcher& launcher, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      st_(st),
      transport_(transport),
      launcher_(launcher) {
  InitViewDlgResources();
  setObjectName(QStringLiteral("ViewDlg"));
  setFixedSize(kClientSize);
  keepOnScreen_ = new FramedPlacement(this, [this] { KeepOnScreenNow(); });
  BuildControls();
  ConnectControls();
  // Comes last, because it reads the widths that BuildControls set and writes to the panel and the
  // list.
  FormCreate();
}

// Controls stand at fixed pixel positions without a layout. HSizeScrollBarChange resizes the panel
// and the list and moves the version label by hand, so a control that should follow the width has
// to be added there too.
void TViewDlg::BuildControls() {
  ViewPanel = new QWidget(this);
  ViewPanel->setObjectName(QStringLiteral("ViewPanel"));
  ViewPanel->setGeometry(QRect(QPoint(0, 0), kClientSize));

  SelMidiPanel = new QLabel(ViewPanel);
  SelMidiPanel->setObjectName(QStringLiteral("SelMidiPanel"));
  SelMidiPanel->setGeometry(4, 4, 40, 24);
  SelMidiPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SelMidiPanel->setAlignment(Qt::AlignCenter);
  QFont bold = SelMidiPanel->font();
  bold.setBold(true);
  SelMidiPanel->setFont(bold);

  SelBitBtn = MakeButton(ViewPanel, "SelBitBtn", QStringLiteral("SEL"), {48, 4, 44, 24});
  QuikBitBtn = MakeButton(ViewPanel, "QuikBitBtn", QStringLiteral("QUICK"), {94, 4, 54, 24});
  UpBitBtn = MakeButton(ViewPanel, "UpBitBtn", QString(), {152, 4, 28, 24});
  UpBitBtn->setIcon(QIcon(QStringLiteral(":/view_dlg/song_back.svg")));
  DownBitBtn = MakeButton(ViewPanel, "DownBitBtn", QString(), {182, 4, 28, 24});
  DownBitBtn->setIcon(QIcon(QStringLiteral(":/view_dlg/song_next.svg")));
  TxtBitBtn = MakeButton(ViewPanel, "TxtBitBtn", QStringLiteral("TXT"), {214, 4, 46, 24});
  DocBitBtn = MakeButton(ViewPanel, "DocBitBtn", QStringLiteral("DOC"), {262, 4, 46, 24});
  // Both stay disabled until SetDocumentButtons says otherwise.
  TxtBitBtn->setEnabled(false);
  DocBitBtn->setEnabled(false);

  ViewListBox = new QListView(ViewPanel);
  ViewListBox->setObjectName(QStringLiteral("ViewListBox"));
  lines_ = new QueueLinesModel(ViewListBox);
  ViewListBox->setModel(lines_);
  ViewListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ViewListBox->setGeometry(4, 32, 306, 248);
  ViewListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  ViewListBox->setUniformItemSizes(true);
  // setItemDelegate takes no ownership; the list as parent is what deletes the delegate.
  ViewListBox->setItemDelegate(new RowDelegate(ViewListBox));

  HSizeScrollBar = new QScrollBar(Qt::Horizontal, ViewPanel);
  HSizeScrollBar->setObjectName(QStringLiteral("HSizeScrollBar"));
  HSizeScrollBar->setGeometry(4, 287, 140, 17);
  // The position is the number of pixels added to the base width: 0 gives a window 314 wide, 600
  // one of 914.
  HSizeScrollBar->setRange(0, 600);
  HSizeScrollBar->setPageStep(10);
  PosMemBitBtn = MakeButton(ViewPanel, "PosMemBitBtn", QStringLiteral("M"), {148, 284, 28, 24});
  CloseBitBtn = MakeButton(ViewPanel, "CloseBitBtn", QStringLiteral("CLOSE"), {180, 284, 64, 24});

  VersionLabel = new QLabel(ViewPanel);
  VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  VersionLabel->setGeometry(250, 287, 60, 18);
  QPalette grey = VersionLabel->palette();
  grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
  VersionLabel->setPalette(grey);
  VersionLabel->setFont(bold);

  CloseTimer = new QtTimer(this);
  CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
}

// HSizeScrollBarChange works with the widths that FormCreate stores, so the bar must not be moved
// between this call and that one.
void TViewDlg::ConnectControls() {
  ConnectGuarded(HSizeScrollBar, &QScrollBar::valueChanged, this, &TViewDlg::HSizeScrollBarChange);
  ConnectGuarded(ViewListBox, &QListView::doubleClicked, this, &TViewDlg::ViewListBoxDblClick);
  ConnectGuarded(SelBitBtn, &QPushButton::clicked, this, &TViewDlg::SelBitBtnClick);
  ConnectGuarded(QuikBitBtn, &QPushButton::clicked, this, &TViewDlg::QuikBitBtnClick);
  ConnectGuarded(UpBitBtn, &QPushButton::clicked, this, &TViewDlg::UpBitBtnClick);
  ConnectGuarded(DownBitBtn, &QPushButton::clicked, this, &TViewDlg::DownBitBtnClick);
  ConnectGuarded(TxtBitBtn, &QPushButton::clicked, this, &TViewDlg::TxtBitBtnClick);
  ConnectGuarded(DocBitBtn, &QPushButton::clicked, this, &TViewDlg::DocBitBtnClick);
  ConnectGuarded(PosMemBitBtn, &QPushButton::clicked, this, &TViewDlg::PosMemBitBtnClick);
  ConnectGuarded(CloseBitBtn, &QPushButton::clicked, this, &TViewDlg::CloseBitBtnClick);
  ConnectGuarded(CloseTimer, &QtTimer::expired, this, &TViewDlg::CloseTimerTimer);
}

// Widths are client widths: the frame adds the same to the base and to every later width.
void TViewDlg::FormCreate() {
  // Read while the window still has its first size, which gives 314, 306 and 250. Read after the
  // bar has moved, they would include the extra pixels, and later widths would come out too large.
  st_.ViewBaseWidth = static_cast<int16_t>(width());
  st_.ViewListBaseWidth = static_cast<int16_t>(ViewListBox->width());
  st_.ViewLabelBaseLeft = static_cast<int16_t>(VersionLabel->x());
  // SongIndex counts from 0, the panel from 1.
  SelMidiPanel->setText(QString::number(transport_.Run().SongIndex() + 1));
  SetHintsShown(st_.settings.USEHNT2 == 1);
  ApplyListFont();
}

QString TViewDlg::VersionLine() { return QStringLiteral("LYRAN95 for Linux " LYRAN95_VERSION); }

// An empty tool tip shows nothing, so the same loop turns the hints on and off. A new control with
// a hint belongs in this table.
void TViewDlg::SetHintsShown(bool shown) {
  const std::pair<QWidget*, const char*> hints[] = {
      {SelBitBtn, "指定した曲に変更する"},
      {QuikBitBtn, "曲を選択してウィンドウを閉じる"},
      {UpBitBtn, "前の曲に戻る"},
      {DownBitBtn, "次の曲に移る"},
      {TxtBitBtn, "TXTファイルがあれば閲覧する"},
      {DocBitBtn, "DOCファイルがあれば閲覧する"},
      {HSizeScrollBar, "ウィンドウの幅を変更する"},
      {PosMemBitBtn, "ウィンドウ位置とサイズを保存する"},
      {CloseBitBtn, "このウィンドウを閉じる"},
  };
  for (auto [widget, hint] : hints) widget->setToolTip(shown ? QString::fromUtf8(hint) : QString());
}

void TViewDlg::ApplyListFont() {
  ViewListBox->setFont(ListFont(st_.settings));
}

// Sizes are the stored bases plus the position, never the present width plus a step, so repeated
// moves do not add up. At position 301 the window is 615 wide and the list 607; the label starts
// at 306 + 51 = 357 and gets 615 - 357 - 4 = 254 pixels. At 300 the label is empty and back at its
// first place.
void TViewDlg::HSizeScrollBarChange(int position) {
  const int listHeight = ViewListBox->height();
  setFixedWidth(st_.ViewBaseWidth + position);
  ViewPanel->resize(width(), ViewPanel->height());
  ViewListBox->resize(st_.ViewListBaseWidth + position, listHeight);
  if (position >= kWideFrom) {
    VersionLabel->setText(VersionLine());
    const int left = st_.ViewListBaseWidth + kVersionGap;
    VersionLabel->setGeometry(left, VersionLabel->y(), std::max(0, width() - left - 4), VersionLabel->height());
  } else {
    VersionLabel->setText(QString());
    VersionLabel->move(st_.ViewLabelBaseLeft, VersionLabel->y());
  }
}

// Gives -1 when the list has no current row; the callers test for that before they go on.
int TViewDlg::SelectedRow() const {
  const QModelIndex current = ViewListBox->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TViewDlg::ViewListBoxDblClick() {
  if (SelectedRow() >= 0) SelBitBtnClick();
}

// The device's completion notice makes the transport start the chosen row.
void TViewDlg::SelBitBtnClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  transport_.ChooseQueueRow(row);
}

// With no row selected the window stays open. The row the run already stands on is not sent to the
// transport again: with row 4 selected and SongIndex() at 4, the window only closes.
void TViewDlg::QuikBitBtnClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (row != transport_.Run().SongIndex()) SelBitBtnClick();
  CloseBitBtnClick();
}

// Back and next are only reported; the step itself is left to whoever is connected to the signals.
void TViewDlg::UpBitBtnClick() { emit backRequested(); }

void TViewDlg::DownBitBtnClick() { emit nextRequested(); }

void TViewDlg::TxtBitBtnClick() { OpenDocument("TXT", TxtBitBtn); }

void TViewDlg::DocBitBtnClick() { OpenDocument("DOC", DocBitBtn); }

// Each document is offered once per song start. After a one-way run has ended the
// buttons may still be enabled while the run's position names no line: then nothing
// happens.
void TViewDlg::OpenDocument(const char* extension, QPushButton* button) {
  const StringList& queue = st_.MainListBox;
  const int index = transport_.Run().SongIndex();
  if (index < 0 || index >= queue.Count()) return;
  const std::string& line = queue[index];
  PlayListEntry fields;
  ParseListLine(line, fields);
  // A line in which the parser finds no path field is taken as the path itself.
  const std::string& path = fields.Path.empty() ? line : fields.Path;
  RunDocTool(st_.settings, launcher_, DocumentPath(path, extension));
  // Comes after the tool has been started: should that throw, the button stays enabled and can be
  // pressed again.
  button->setEnabled(false);
}

// x() and y() include the window frame, as move() expects, so the saved values can go back through
// MoveTo. VIWSIZE is the bar's position and not a width: a window 414 wide is saved as 100, the
// form SetWidthBar takes.
void TViewDlg::PosMemBitBtnClick() {
  st_.positions.VIWHPOS = static_cast<int16_t>(x());
  st_.positions.VIWVPOS = static_cast<int16_t>(y());
  st_.positions.VIWSIZE = static_cast<int16_t>(HSizeScrollBar->value());
  WritePositionFile(st_);
  // The message follows the write, so it does not appear if the write throws.
  ShowInfoBox(this, QStringLiteral("ウィンドウ位置情報を保存しました"));
}

void TViewDlg::CloseBitBtnClick() {
  st_.ViewShown = false;
  // A timer left running could hide the window after it has been shown again.
  CloseTimer->SetEnabled(false);
  hide();
}

void TViewDlg::CloseTimerTimer() { CloseBitBtnClick(); }

void TViewDlg::ClearLines() { lines_->Clear(); }

void TViewDlg::ShowQueueLines(const StringList& queue, QueueLineForm form) { lines_->Show(queue, form); }

void TViewDlg::SetCaption(const std::string& cp932Caption) { setWindowTitle(ToQt(cp932Caption)); }

void TViewDlg::SetPositionText(const std::string& text) { SelMidiPanel->setText(ToQt(text)); }

// A row that names no line clears the choice, as it does in a list box.
void TViewDlg::SelectRow(int row) {
  const QModelIndex index = lines_->index(row, 0);
  ViewListBox->setCurrentIndex(index);
  if (index.isValid()) ViewListBox->scrollTo(index);
}

void TViewDlg::SetDocumentButtons(bool txt, bool doc) {
  TxtBitBtn->setEnabled(txt);
  DocBitBtn->setEnabled(doc);
}

// show() alone would leave an open window behind others, hence raise() and activateWindow().
// ViewShown is not set here, although CloseBitBtnClick clears it, so the caller has to keep it
// right.
void TViewDlg::ShowAndRaise() {
  keepOnScreen_->Place();
  show();
  raise();
  activateWindow();
}

void TViewDlg::MoveTo(int left, int top) {
  move(left, top);
  keepOnScreen_->Place();
}

// Setting the same position again changes nothing, as a user's drag to it would not.
// The saved width may carry the window past the screen's edge: it is moved in.
void TViewDlg::SetWidthBar(int position) {
  // setValue holds the position within 0..600 and, if it changes, runs HSizeScrollBarChange before
  // it returns, so the window has its new width when Place is called.
  HSizeScrollBar->setValue(position);
  keepOnScreen_->Place();
}

// On the screen the window stands on, or the one it belongs to when it stands on none;
// inside the part that panels leave free.
void TViewDlg::KeepOnScreenNow() {
  // The frame is measured and not the client area, so that the title bar and borders stay on the
  // screen too.
  const QRect frame = frameGeometry();
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = this->screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const Point at = KeepInside({frame.x(), frame.y()}, {frame.width(), frame.height()},
                              {free.x(), free.y(), free.width(), free.height()});
  // A window that already lies inside is not moved at all.
  if (at != Point{frame.x(), frame.y()}) move(at.x, at.y);
}

// The interval is set before the timer is enabled, so the first wait already has the new length.
// When it expires, CloseBitBtnClick hides the window and disables the timer, so it closes once for
// each arming.
void TViewDlg::ArmCloseTimer(int milliseconds) {
  CloseTimer->SetInterval(milliseconds);
  CloseTimer->SetEnabled(true);
}

void TViewDlg::DisableCloseTimer() { CloseTimer->SetEnabled(false); }

}  // namespace lyran
