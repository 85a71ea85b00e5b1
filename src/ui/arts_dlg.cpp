#include "ui/arts_dlg.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "player/artist_songs.h"
#include "ui/error_guard.h"
#include "ui/list_font.h"
#include "ui/qt_text.h"

// The dialog's pictures are in a static library; naming the resource keeps the linker
// from dropping it. Q_INIT_RESOURCE must stand outside any namespace.
static void InitArtsDlgResources() { Q_INIT_RESOURCE(arts_dlg); }

namespace lyran {
namespace {

constexpr int kListTop = 28;
constexpr int kListHeight = 268;
constexpr int kListWidth = 160;
constexpr int kButtonTop = 308;
constexpr int kButtonHeight = 30;

// The hourglass for a scan of the list files; it goes away however the scan ends.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The row of the selected item, or -1 when nothing is selected.
int SelectedRow(const QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? list->row(item) : -1;
}

// Refills a widget from its list; keeps the selected row when it still exists.
void Mirror(QListWidget* widget, const StringList& lines, int keepRow = -1) {
  widget->clear();
  for (std::string_view line : lines) widget->addItem(ToQt(line));
  if (keepRow >= 0 && keepRow < widget->count()) widget->setCurrentRow(keepRow);
}

}  // namespace

TArtsDlg::TArtsDlg(PlayerContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  InitArtsDlgResources();
  setObjectName(QStringLiteral("ArtsDlg"));
  setWindowTitle(QStringLiteral("アーチストの選択"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(558, 349);

  auto label = [this](const char* name, const char* text, int left) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(left, 8, kListWidth, 18);
    return l;
  };
  Label1 = label("Label1", "ARTIST LIST", 8);
  Label2 = label("Label2", "PICKUP LIST", 220);
  Label3 = label("Label3", "MIDI_DATA LIST", 392);
  ArtistListBox = AddList("ArtistListBox", 8);
  PickUpListBox = AddList("PickUpListBox", 220);
  DataListBox = AddList("DataListBox", 392);
  DataListBox->setGeometry(392, kListTop, 158, kListHeight);

  GetBitBtn = AddButton("GetBitBtn", QString(), QStringLiteral("選択する"), QRect(176, 120, 36, 32));
  GetBitBtn->setIcon(QIcon(QStringLiteral(":/arts_dlg/get.svg")));
  PutBitBtn = AddButton("PutBitBtn", QString(), QStringLiteral("選択解除する"), QRect(176, 170, 36, 32));
  PutBitBtn->setIcon(QIcon(QStringLiteral(":/arts_dlg/put.svg")));
  for (QPushButton* arrow : {GetBitBtn, PutBitBtn}) arrow->setIconSize(QSize(24, 24));
  OkBitBtn = AddButton("OkBitBtn", QStringLiteral("OK"), QStringLiteral("決定する"),
                       QRect(220, kButtonTop, 76, kButtonHeight));
  CansBitBtn = AddButton("CansBitBtn", QStringLiteral("CANS"), QStringLiteral("なにもしないで閉じる"),
                         QRect(304, kButtonTop, 76, kButtonHeight));
  ScanBitBtn = AddButton("ScanBitBtn", QStringLiteral("DATA SCAN"), QStringLiteral("アーチストの曲データを表示する"),
                         QRect(392, kButtonTop, 158, kButtonHeight));

  ConnectGuarded(GetBitBtn, &QPushButton::clicked, this, &TArtsDlg::GetBitBtnClick);
  ConnectGuarded(PutBitBtn, &QPushButton::clicked, this, &TArtsDlg::PutBitBtnClick);
  ConnectGuarded(ArtistListBox, &QListWidget::itemDoubleClicked, this, &TArtsDlg::ArtistListBoxDblClick);
  ConnectGuarded(PickUpListBox, &QListWidget::itemDoubleClicked, this, &TArtsDlg::PickUpListBoxDblClick);
  ConnectGuarded(ScanBitBtn, &QPushButton::clicked, this, &TArtsDlg::ScanBitBtnClick);
  ConnectGuarded(OkBitBtn, &QPushButton::clicked, this, &TArtsDlg::OkBitBtnClick);
  ConnectGuarded(CansBitBtn, &QPushButton::clicked, this, &TArtsDlg::CansBitBtnClick);
  FormCreate();
}

QListWidget* TArtsDlg::AddList(const char* name, int left) {
  auto* list = new QListWidget(this);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(left, kListTop, kListWidth, kListHeight);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

QPushButton* TArtsDlg::AddButton(const char* name, const QString& caption, const QString& hint, const QRect& place) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setGeometry(place);
  hints_.Add(button, hint);
  return button;
}

// Hints and the lists' font follow the settings; the setup dialog changes both later.
void TArtsDlg::FormCreate() {
  SetHintsShown(ctx_.st.settings.USEHNT2 == 1);
  ApplyListFont();
}

void TArtsDlg::SetHintsShown(bool shown) { hints_.SetShown(shown); }

void TArtsDlg::ApplyListFont() {
  const QFont font = ListFont(ctx_.st.settings);
  for (QListWidget* list : {ArtistListBox, PickUpListBox, DataListBox}) list->setFont(font);
}

void TArtsDlg::ShowArtistDialog() {
  ShowLists();
  exec();
}

void TArtsDlg::ShowLists() {
  Mirror(ArtistListBox, ctx_.artistLists.ArtistListBox);
  Mirror(PickUpListBox, ctx_.artistLists.PickUpListBox);
  Mirror(DataListBox, ctx_.artistLists.DataListBox);
}

void TArtsDlg::GetBitBtnClick() {
  int row = SelectedRow(ArtistListBox);
  if (row < 0) return;
  PickArtist(ctx_.artistLists, row);
  Mirror(ArtistListBox, ctx_.artistLists.ArtistListBox);
  Mirror(PickUpListBox, ctx_.artistLists.PickUpListBox, SelectedRow(PickUpListBox));
}

void TArtsDlg::PutBitBtnClick() {
  int row = SelectedRow(PickUpListBox);
  if (row < 0) return;
  PutArtistBack(ctx_.artistLists, row);
  Mirror(ArtistListBox, ctx_.artistLists.ArtistListBox, SelectedRow(ArtistListBox));
  Mirror(PickUpListBox, ctx_.artistLists.PickUpListBox);
}

void TArtsDlg::ArtistListBoxDblClick() { GetBitBtnClick(); }

void TArtsDlg::PickUpListBoxDblClick() { PutBitBtnClick(); }

// The scan leaves the artist's songs in the queue: closing with CANS then plays them. A
// failing scan ends before the data list is filled, so it keeps what it showed.
void TArtsDlg::ScanBitBtnClick() {
  int row = SelectedRow(ArtistListBox);
  if (row < 0) return;
  {
    WaitCursor wait;
    ScanArtistSongs(ctx_, ctx_.artistLists.ArtistListBox[row]);
  }
  Mirror(DataListBox, ctx_.artistLists.DataListBox);
}

// A failed build throws after the cursor is back (the guard's error box then shows over
// the normal cursor) and keeps the dialog open.
void TArtsDlg::OkBitBtnClick() {
  if (!ctx_.artistLists.PickUpListBox.Empty()) {
    WaitCursor wait;
    BuildArtistQueue(ctx_);
  }
  accept();
}

void TArtsDlg::CansBitBtnClick() { reject(); }

}  // namespace lyran
