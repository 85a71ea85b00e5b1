#include "ui/view_dlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "core/cp932.h"
#include "core/position_file.h"
#include "playlist/document_path.h"
#include "playlist/list_entry.h"
#include "ui/error_guard.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/qt_timer.h"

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

TViewDlg::TViewDlg(AppState& st, SequencerDevice& device, Launcher& launcher, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      st_(st),
      device_(device),
      launcher_(launcher) {
  InitViewDlgResources();
  setObjectName(QStringLiteral("ViewDlg"));
  setFixedSize(kClientSize);
  BuildControls();
  FormCreate();
}

void TViewDlg::BuildControls() {
  viewPanel_ = new QWidget(this);
  viewPanel_->setObjectName(QStringLiteral("ViewPanel"));
  viewPanel_->setGeometry(QRect(QPoint(0, 0), kClientSize));

  selMidi_ = new QLabel(viewPanel_);
  selMidi_->setObjectName(QStringLiteral("SelMidiPanel"));
  selMidi_->setGeometry(4, 4, 40, 24);
  selMidi_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  selMidi_->setAlignment(Qt::AlignCenter);
  QFont bold = selMidi_->font();
  bold.setBold(true);
  selMidi_->setFont(bold);

  sel_ = MakeButton(viewPanel_, "SelBitBtn", QStringLiteral("SEL"), {48, 4, 44, 24});
  quick_ = MakeButton(viewPanel_, "QuikBitBtn", QStringLiteral("QUICK"), {94, 4, 54, 24});
  up_ = MakeButton(viewPanel_, "UpBitBtn", QString(), {152, 4, 28, 24});
  up_->setIcon(QIcon(QStringLiteral(":/view_dlg/song_back.svg")));
  down_ = MakeButton(viewPanel_, "DownBitBtn", QString(), {182, 4, 28, 24});
  down_->setIcon(QIcon(QStringLiteral(":/view_dlg/song_next.svg")));
  txt_ = MakeButton(viewPanel_, "TxtBitBtn", QStringLiteral("TXT"), {214, 4, 46, 24});
  doc_ = MakeButton(viewPanel_, "DocBitBtn", QStringLiteral("DOC"), {262, 4, 46, 24});
  txt_->setEnabled(false);
  doc_->setEnabled(false);

  list_ = new QListWidget(viewPanel_);
  list_->setObjectName(QStringLiteral("ViewListBox"));
  list_->setGeometry(4, 32, 306, 248);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  list_->setItemDelegate(new RowDelegate(list_));

  hSize_ = new QScrollBar(Qt::Horizontal, viewPanel_);
  hSize_->setObjectName(QStringLiteral("HSizeScrollBar"));
  hSize_->setGeometry(4, 287, 140, 17);
  hSize_->setRange(0, 600);
  hSize_->setPageStep(10);
  posMem_ = MakeButton(viewPanel_, "PosMemBitBtn", QStringLiteral("M"), {148, 284, 28, 24});
  close_ = MakeButton(viewPanel_, "CloseBitBtn", QStringLiteral("CLOSE"), {180, 284, 64, 24});

  version_ = new QLabel(viewPanel_);
  version_->setObjectName(QStringLiteral("VersionLabel"));
  version_->setGeometry(250, 287, 60, 18);
  QPalette grey = version_->palette();
  grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
  version_->setPalette(grey);
  version_->setFont(bold);

  closeTimer_ = new QtTimer([this] { CloseTimerTimer(); }, this);
  closeTimer_->setObjectName(QStringLiteral("CloseTimer"));

  connect(hSize_, &QScrollBar::valueChanged, this, [this](int p) { HSizeScrollBarChange(p); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ViewListBoxDblClick(); });
  connect(sel_, &QPushButton::clicked, this, [this] { SelBitBtnClick(); });
  connect(quick_, &QPushButton::clicked, this, [this] { QuikBitBtnClick(); });
  connect(up_, &QPushButton::clicked, this, [this] { UpBitBtnClick(); });
  connect(down_, &QPushButton::clicked, this, [this] { DownBitBtnClick(); });
  connect(txt_, &QPushButton::clicked, this, [this] { DocumentClick("TXT", txt_); });
  connect(doc_, &QPushButton::clicked, this, [this] { DocumentClick("DOC", doc_); });
  connect(posMem_, &QPushButton::clicked, this, [this] { PosMemBitBtnClick(); });
  connect(close_, &QPushButton::clicked, this, [this] { CloseBitBtnClick(); });
}

// Widths are client widths: the frame adds the same to the base and to every later width.
void TViewDlg::FormCreate() {
  st_.ViewBaseWidth = static_cast<int16_t>(width());
  st_.ViewListBaseWidth = static_cast<int16_t>(list_->width());
  st_.ViewLabelBaseLeft = static_cast<int16_t>(version_->x());
  selMidi_->setText(QString::number(st_.SongIndex + 1));
  SetHintsShown(st_.settings.USEHNT2 == 1);
  ApplyListFont();
}

QString TViewDlg::VersionLine() { return QStringLiteral("LYRAN95 for Linux " LYRAN95_VERSION); }

void TViewDlg::SetMainButtons(QAbstractButton* back, QAbstractButton* next) {
  backButton_ = back;
  nextButton_ = next;
}

void TViewDlg::SetHintsShown(bool shown) {
  const std::pair<QWidget*, const char*> hints[] = {
      {sel_, "指定した曲に変更する"},
      {quick_, "曲を選択してウィンドウを閉じる"},
      {up_, "前の曲に戻る"},
      {down_, "次の曲に移る"},
      {txt_, "TXTファイルがあれば閲覧する"},
      {doc_, "DOCファイルがあれば閲覧する"},
      {hSize_, "ウィンドウの幅を変更する"},
      {posMem_, "ウィンドウ位置とサイズを保存する"},
      {close_, "このウィンドウを閉じる"},
  };
  for (auto [widget, hint] : hints) widget->setToolTip(shown ? QString::fromUtf8(hint) : QString());
}

void TViewDlg::ApplyListFont() {
  QFont font(st_.settings.USEFONT == 1 ? QStringLiteral("IPAMincho") : QStringLiteral("IPAGothic"));
  font.setPointSize(st_.settings.FONTSIZ);
  list_->setFont(font);
}

void TViewDlg::HSizeScrollBarChange(int position) {
  const int listHeight = list_->height();
  setFixedWidth(st_.ViewBaseWidth + position);
  viewPanel_->resize(width(), viewPanel_->height());
  list_->resize(st_.ViewListBaseWidth + position, listHeight);
  if (position >= kWideFrom) {
    version_->setText(VersionLine());
    const int left = st_.ViewListBaseWidth + kVersionGap;
    version_->setGeometry(left, version_->y(), std::max(0, width() - left - 4), version_->height());
  } else {
    version_->setText(QString());
    version_->move(st_.ViewLabelBaseLeft, version_->y());
  }
}

void TViewDlg::ViewListBoxDblClick() {
  Guarded(this, [&] {
    if (list_->currentRow() >= 0) Sel();
  });
}

// The device's completion notice makes the transport add 1 and start the chosen row.
void TViewDlg::Sel() {
  const int row = list_->currentRow();
  if (row < 0) return;
  st_.SongIndex = static_cast<int16_t>(row - 1);
  device_.Stop();
}

void TViewDlg::SelBitBtnClick() {
  Guarded(this, [&] { Sel(); });
}

void TViewDlg::QuikBitBtnClick() {
  Guarded(this, [&] {
    const int row = list_->currentRow();
    if (row < 0) return;
    if (row != st_.SongIndex) Sel();
    Close();
  });
}

void TViewDlg::UpBitBtnClick() {
  if (backButton_) backButton_->click();
}

void TViewDlg::DownBitBtnClick() {
  if (nextButton_) nextButton_->click();
}

// Each document is offered once per song start. After a one-way run has ended the
// buttons may still be enabled while SongIndex names no line: then nothing happens.
void TViewDlg::DocumentClick(const char* extension, QPushButton* button) {
  Guarded(this, [&] {
    const StringList& queue = st_.MainListBox;
    if (st_.SongIndex < 0 || st_.SongIndex >= queue.Count()) return;
    const std::string& line = queue[st_.SongIndex];
    PlayListEntry fields;
    ParseListLine(line, fields);
    const std::string& path = fields.Path.empty() ? line : fields.Path;
    RunDocTool(st_.settings, launcher_, DocumentPath(path, extension));
    button->setEnabled(false);
  });
}

void TViewDlg::PosMemBitBtnClick() {
  Guarded(this, [&] {
    st_.positions.VIWHPOS = static_cast<int16_t>(x());
    st_.positions.VIWVPOS = static_cast<int16_t>(y());
    st_.positions.VIWSIZE = static_cast<int16_t>(hSize_->value());
    WritePositionFile(st_);
    ShowInfoBox(this, QStringLiteral("ウィンドウ位置情報を保存しました"));
  });
}

void TViewDlg::Close() {
  st_.ViewShown = false;
  closeTimer_->SetEnabled(false);
  hide();
}

void TViewDlg::CloseBitBtnClick() {
  Guarded(this, [&] { Close(); });
}

void TViewDlg::CloseTimerTimer() {
  Guarded(this, [&] { Close(); });
}

void TViewDlg::ClearLines() { list_->clear(); }

void TViewDlg::AddLine(const std::string& cp932Line) { list_->addItem(ToQt(cp932Line)); }

void TViewDlg::SetCaption(const std::string& cp932Caption) { setWindowTitle(ToQt(cp932Caption)); }

void TViewDlg::SetPositionText(const std::string& text) { selMidi_->setText(ToQt(text)); }

void TViewDlg::SelectRow(int row) {
  list_->setCurrentRow(row);
  if (QListWidgetItem* item = list_->item(row)) list_->scrollToItem(item);
}

void TViewDlg::SetDocumentButtons(bool txt, bool doc) {
  txt_->setEnabled(txt);
  doc_->setEnabled(doc);
}

void TViewDlg::ShowAndRaise() {
  show();
  raise();
  activateWindow();
}

// Setting the same position again changes nothing, as a user's drag to it would not.
void TViewDlg::SetWidthBar(int position) { hSize_->setValue(position); }

void TViewDlg::ArmCloseTimer(int milliseconds) {
  closeTimer_->SetInterval(milliseconds);
  closeTimer_->SetEnabled(true);
}

void TViewDlg::DisableCloseTimer() { closeTimer_->SetEnabled(false); }

}  // namespace lyran
