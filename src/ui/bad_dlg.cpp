/*
 * Fits one list widget to its window, at construction and again on each resize, and refills it
 * with every check result.
 */
#include "ui/bad_dlg.h"

#include <QListWidget>

#include "ui/list_font.h"

namespace lyran {
namespace {

constexpr QSize kDesignedSize{400, 132};
constexpr int kMargin = 10;

}  // namespace

TBadDlg::TBadDlg(const AppState& st, QWidget* parent) : QWidget(parent, Qt::Window), st_(st) {
  setObjectName(QStringLiteral("BadDlg"));
  BadListBox = new QListWidget(this);
  BadListBox->setObjectName(QStringLiteral("BadListBox"));
  BadListBox->setUniformItemSizes(true);
  resize(kDesignedSize);
  FormCreate();
}

void TBadDlg::FormCreate() {
  FormResize();
  ApplyListFont();
}

void TBadDlg::FormResize() {
  // The clamp keeps a window under 20 pixels from giving a negative size; 400 by 132 gives a list
  // of 380 by 112.
  BadListBox->setGeometry(kMargin, kMargin, std::max(0, width() - 2 * kMargin), std::max(0, height() - 2 * kMargin));
}

void TBadDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TBadDlg::ApplyListFont() { BadListBox->setFont(ListFont(st_.settings)); }

void TBadDlg::ShowCheckResult(const QStringList& lines) {
  BadListBox->clear();
  BadListBox->addItems(lines);
  // With no lines the old ones are gone, but the window stays shown or hidden as it was.
  if (lines.isEmpty()) return;
  setWindowTitle(QStringLiteral("ＭＩＤＩファイルが存在しないデータ"));
  show();
  raise();
  activateWindow();
}

}  // namespace lyran
