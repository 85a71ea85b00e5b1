#include "ui/message_box.h"

#include <QLabel>
#include <QMessageBox>

#include "ui/qt_text.h"

namespace lyran {
namespace {

constexpr int kLongRun = 40;
constexpr int kLongestPiece = 60;
// A Japanese run longer than this without a phrase boundary may break anywhere, so that
// no piece grows wider than the box can be.
constexpr int kLongestJoined = 20;
constexpr QChar kZeroWidthSpace(0x200B);
constexpr QChar kWordJoiner(0x2060);

// A run of text the line breaker cannot break: no space and no East Asian character.
bool Unbreakable(QChar c) { return !c.isSpace() && c.unicode() < 0x2E80; }

// A message box grows as wide as its longest unbreakable run; long paths get break
// opportunities after their separators (and inside a name longer than kLongestPiece), so
// that the box wraps them instead of growing past the screen. Short texts stay as they are.
QString PathBreaks(const QString& text) {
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

bool IsJapanese(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0x3400 && u <= 0x4DBF) ||
         (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

bool IsHiragana(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309F; }

bool OneOf(QChar c, const char16_t* set) {
  for (; *set; ++set)
    if (c.unicode() == *set) return true;
  return false;
}

bool IsStop(QChar c) { return OneOf(c, u"、。，．？！"); }
bool IsClosing(QChar c) { return OneOf(c, u"」』）〕］｝〉》】”’"); }
bool IsOpening(QChar c) { return OneOf(c, u"「『（〔［｛〈《【“‘"); }
// What a Japanese line never starts with besides the stops and closing brackets: small
// kana, the long vowel mark, the repeat marks, the middle dot and colons.
bool NeverStartsALine(QChar c) {
  return IsStop(c) || IsClosing(c) || OneOf(c, u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶーゝゞヽヾ々・：；");
}

// Between two characters, one of them Japanese, neither a space: a line may break here
// only between phrases. A phrase ends after a stop or comma, after a closing bracket
// that no particle follows, before an opening bracket, after a path separator, and
// where a run of kana endings or particles meets the next word (kanji, katakana, Latin).
bool MayBreakBetween(QChar a, QChar b) {
  if (NeverStartsALine(b) || IsOpening(a)) return false;
  if (IsStop(a)) return true;
  if (IsClosing(a)) return !IsHiragana(b);
  if (IsOpening(b) || a == QLatin1Char('/')) return true;
  return IsHiragana(a) && !IsHiragana(b);
}

bool IsBreakMark(QChar c) { return c.isSpace() || c == kZeroWidthSpace; }

QString JoinedWords(const QString& text) {
  QString out;
  out.reserve(text.size() * 2);
  int joined = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i > 0) {
      const QChar a = text[i - 1], b = text[i];
      if (IsBreakMark(a) || IsBreakMark(b) || !(IsJapanese(a) || IsJapanese(b)) || MayBreakBetween(a, b) ||
          joined >= kLongestJoined) {
        joined = 0;
      } else {
        out += kWordJoiner;
        ++joined;
      }
    }
    out += text[i];
  }
  return out;
}

// Qt's message box decides when it shows whether its text wraps (wider than about half
// the screen); only then are the Japanese words held together, so that a text on one
// line stays as it was written.
class Box : public QMessageBox {
 public:
  Box(QWidget* parent, Icon icon, const QString& text)
      : QMessageBox(icon, QStringLiteral("LYRAN95"), MessageBoxText(text, false), Ok, parent), text_(text) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    const auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (joined_ || !label || !label->wordWrap()) return;
    joined_ = true;
    setText(MessageBoxText(text_, true));
  }

 private:
  QString text_;
  bool joined_ = false;
};

// A box without a window of the program to stand over (a second start's) stays above
// the other windows and takes the input focus, so that it is neither lost behind them
// nor left waiting for a click the user cannot find.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  Box box(parent, icon, text);
  if (!parent) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
  }
  box.exec();
}

}  // namespace

QString MessageBoxText(const QString& text, bool wraps) {
  const QString paths = PathBreaks(text);
  return wraps ? JoinedWords(paths) : paths;
}

void ShowInfoBox(QWidget* parent, const QString& text) { ShowBox(parent, QMessageBox::Information, text); }

void ShowErrorBox(QWidget* parent, const QString& text) { ShowBox(parent, QMessageBox::Critical, text); }

void ShowNoticeBox(QWidget* parent, const QString& text) {
  auto* box = new Box(parent, QMessageBox::Information, text);
  box->setModal(false);
  QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
  box->show();
  box->raise();
  box->activateWindow();
}

void QtMessagePort::ShowMessage(const std::string& cp932Text) { ShowInfoBox(parent_, ToQt(cp932Text)); }

}  // namespace lyran
