#include "ui/message_box.h"

#include <QMessageBox>

#include "ui/qt_text.h"

namespace lyran {
namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QStringLiteral("LYRAN95"), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void ShowInfoBox(QWidget* parent, const QString& text) { ShowBox(parent, QMessageBox::Information, text); }

void ShowErrorBox(QWidget* parent, const QString& text) { ShowBox(parent, QMessageBox::Critical, text); }

void QtMessagePort::ShowMessage(const std::string& cp932Text) { ShowInfoBox(parent_, ToQt(cp932Text)); }

}  // namespace lyran
