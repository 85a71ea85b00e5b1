#include "ui/message_box.h"

#include <QMessageBox>

#include "ui/qt_text.h"

namespace lyran {
namespace {

constexpr int kLongRun = 40;
constexpr int kLongestPiece = 60;
constexpr QChar kZeroWidthSpace(0x200B);

// A run of text the line breaker cannot break: no space and no East Asian character.
bool Unbreakable(QChar c) { return !c.isSpace() && c.unicode() < 0x2E80; }

// A message box grows as wide as its longest unbreakable run; long paths get break
// opportunities after their separators (and inside a name longer than kLongestPiece), so
// that the box wraps them instead of growing past the screen. Short texts stay as they are.
QString Wrappable(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size();) {
    qsizetype end = i;
    while (end < text.size() && Unbreakable(text[end])) ++end;
    if (end == i) {
      out += text[i++];
      continue;
    }
    const bool longRun = end - i > kLongRun;
    for (qsizetype sinceBreak = 1; i < end; ++i, ++sinceBreak) {
      out += text[i];
      if (!longRun || i + 1 == end) continue;
      if (text[i] == QLatin1Char('/') || sinceBreak == kLongestPiece) {
        out += kZeroWidthSpace;
        sinceBreak = 0;
      }
    }
  }
  return out;
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QStringLiteral("LYRAN95"), Wrappable(text), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void ShowInfoBox(QWidget* parent, const QString& text) { ShowBox(parent, QMessageBox::Information, text); }

void ShowErrorBox(QWidget* parent, const QString& text) { ShowBox(parent, QMessageBox::Critical, text); }

void QtMessagePort::ShowMessage(const std::string& cp932Text) { ShowInfoBox(parent_, ToQt(cp932Text)); }

}  // namespace lyran
