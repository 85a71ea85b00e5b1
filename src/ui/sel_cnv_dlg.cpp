/*
 * Builds a small fixed-size window and turns each click into a dialog result, with the answer
 * itself left in the shared st_.DirectoryChoice. ChooseTargetDirectory refreshes the two panels
 * and then blocks in exec() until a handler calls accept() or reject(). The result of exec() is
 * dropped, so an empty DirectoryChoice is what tells a caller that nothing was chosen.
 */
#include "ui/sel_cnv_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/error_guard.h"
#include "ui/qt_text.h"
#include "ui/sel_dir_dlg.h"

namespace lyran {

TSelCnvDlg::TSelCnvDlg(AppState& st, DirectoryChooser& directories, QWidget* parent)
    : QDialog(parent), st_(st), directories_(directories) {
  setObjectName(QStringLiteral("SelCnvDlg"));
  setWindowTitle(QStringLiteral("コンバート先ディレクトリの指定"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  List0BitBtn = AddButton("List0BitBtn", QStringLiteral("List0 Directory Select"),
                          QStringLiteral("リスト０用に設定したディレクトリを選択する"));
  Dir0Panel = AddPanel("Dir0Panel");
  List1BitBtn = AddButton("List1BitBtn", QStringLiteral("List1 Directory Select"),
                          QStringLiteral("リスト１用に設定したディレクトリを選択する"));
  Dir1Panel = AddPanel("Dir1Panel");
  OtherBitBtn = AddButton("OtherBitBtn", QStringLiteral("Other Directorys"), QStringLiteral("他のディレクトリを選択する"));
  CansBitBtn = AddButton("CansBitBtn", QStringLiteral("CANS"), QStringLiteral("コンバートを中止する"));

  // The buttons of the first column keep some room around their captions.
  int buttonWidth = 0;
  const auto column = {List0BitBtn, List1BitBtn, OtherBitBtn};
  for (QPushButton* b : column) buttonWidth = std::max(buttonWidth, b->sizeHint().width());
  // All three get the widest caption's width plus 16 pixels: a widest hint of 140 gives each a
  // minimum of 156.
  for (QPushButton* b : column) b->setMinimumWidth(buttonWidth + 16);

  auto* layout = new QGridLayout(this);
  layout->addWidget(List0BitBtn, 0, 0);
  layout->addWidget(Dir0Panel, 0, 1);
  layout->addWidget(List1BitBtn, 1, 0);
  layout->addWidget(Dir1Panel, 1, 1);
  layout->addWidget(OtherBitBtn, 2, 0);
  layout->addWidget(CansBitBtn, 2, 1, Qt::AlignRight);
  layout->setColumnStretch(1, 1);
  // The designed size, larger only where the desktop's font needs more room.
  setFixedSize(QSize(395, 102).expandedTo(layout->minimumSize()));

  ConnectGuarded(List0BitBtn, &QPushButton::clicked, this, &TSelCnvDlg::List0BitBtnClick);
  ConnectGuarded(List1BitBtn, &QPushButton::clicked, this, &TSelCnvDlg::List1BitBtnClick);
  ConnectGuarded(OtherBitBtn, &QPushButton::clicked, this, &TSelCnvDlg::OtherBitBtnClick);
  ConnectGuarded(CansBitBtn, &QPushButton::clicked, this, &TSelCnvDlg::CansBitBtnClick);
  // Comes after the fixed size and the layout, because the text is cut to the width the panels get
  // from them.
  ShowListDirectories();
  SetHintsShown(st_.settings.USEHNT2 == 1);
}

QPushButton* TSelCnvDlg::AddButton(const char* name, const QString& caption, const QString& hint) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default otherwise, and Enter would press one; now a focused
  // button answers to Space only.
  button->setAutoDefault(false);
  hints_.Add(button, hint);
  return button;
}

void TSelCnvDlg::SetHintsShown(bool shown) { hints_.SetShown(shown); }

QLabel* TSelCnvDlg::AddPanel(const char* name) {
  auto* panel = new QLabel(this);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // With the width ignored, a long path can't raise the layout's minimum size and so widen the
  // window.
  panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return panel;
}

void TSelCnvDlg::ChooseTargetDirectory() {
  ShowListDirectories();
  exec();
}

void TSelCnvDlg::ShowListDirectories() {
  layout()->activate();   // the panels' widths, before the first show too
  ShowDirectory(Dir0Panel, st_.settings.LST0DIR);
  ShowDirectory(Dir1Panel, st_.settings.LST1DIR);
}

void TSelCnvDlg::ShowDirectory(QLabel* panel, const std::string& cp932Dir) {
  const QString text = ToQt(" " + cp932Dir);
  const QFontMetrics metrics = panel->fontMetrics();
  // The leading space sets the text off from the frame, and one more space's width is kept free at
  // the right: 200 pixels inside, no margin and a 4-pixel space leave 196.
  const int room = panel->contentsRect().width() - 2 * panel->margin() - metrics.horizontalAdvance(QLatin1Char(' '));
  const QString shown = metrics.elidedText(text, Qt::ElideMiddle, room);
  panel->setText(shown);
  // An uncut path gets an empty tooltip, which also removes one left from a longer path; mid(1)
  // drops the leading space.
  panel->setToolTip(shown == text ? QString() : text.mid(1));
}

void TSelCnvDlg::List0BitBtnClick() {
  st_.DirectoryChoice = "0";
  accept();
}

void TSelCnvDlg::List1BitBtnClick() {
  st_.DirectoryChoice = "1";
  accept();
}

// The chooser opens where it stood last, since the caller emptied DirectoryChoice.
void TSelCnvDlg::OtherBitBtnClick() {
  // Returns once the chooser has closed. Its cancel button empties DirectoryChoice, so this dialog
  // can accept either way.
  directories_.ChooseDirectory();
  accept();
}

// Escape and the window's close button end in reject() too, leaving DirectoryChoice untouched.
void TSelCnvDlg::CansBitBtnClick() { reject(); }

}  // namespace lyran
