// The program's message boxes wrap a long path within the screen, where it can be read
// whole, break Japanese lines between phrases and never inside a word, and leave short
// texts as they are.
#include "ui/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

namespace lyran {

class MessageBoxTest : public QObject {
  Q_OBJECT

 private:
  struct Seen {
    QString text;
    int boxWidth = -1;
    qreal widestLine = 0;  // of the text wrapped as the box's label wraps it
    int labelWidth = 0;
    QStringList lines;  // as the label wraps them, as the user reads them
  };

  // What the user reads: the break marks are invisible.
  static QString Visible(QString text) { return text.remove(QChar(0x200B)).remove(QChar(0x2060)); }

  static QStringList Lines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << Visible(text.mid(line.textStart(), line.textLength())).trimmed();
    }
    layout.endLayout();
    return lines;
  }

  // The words of the text that a line cut in two.
  static QStringList CutWords(const QStringList& lines, const QStringList& words) {
    QStringList cut;
    const QString joined = lines.join(QString());
    for (const QString& word : words) {
      bool whole = std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(word); });
      if (joined.contains(word) && !whole) cut << word;
    }
    return cut;
  }

  static qreal WidestLine(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(label.width());
      widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest;
  }

  // Shows the box and returns what it showed.
  static Seen Shown(const QString& text) {
    Seen seen;
    QTimer::singleShot(0, [&seen] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen = {box->text(), box->width(), label ? WidestLine(*label) : 1e9, label ? label->width() : 0,
                label ? Lines(label->text(), label->font(), label->width()) : QStringList()};
        box->accept();
      }
    });
    ShowInfoBox(nullptr, text);
    return seen;
  }

 private slots:
  void aLongPathWrapsWithinTheScreen() {
    QString path;
    for (int i = 0; i < 30; ++i) path += QStringLiteral("/directory%1").arg(i);
    path += QStringLiteral("/") + QString(120, QLatin1Char('n')) + QStringLiteral(".MID");
    const QString text = QStringLiteral("ＭＩＤＩファイル（ ") + path + QStringLiteral("）がありません");
    const Seen seen = Shown(text);
    QVERIFY(seen.boxWidth > 0);
    QVERIFY2(seen.boxWidth <= QApplication::primaryScreen()->availableGeometry().width(),
             qPrintable(QString::number(seen.boxWidth)));
    QVERIFY2(seen.widestLine <= seen.labelWidth,
             qPrintable(QStringLiteral("a line of %1 px in a label of %2 px").arg(seen.widestLine).arg(seen.labelWidth)));
    QCOMPARE(Visible(seen.text), text);
  }

  // The refusals of a name that Shift-JIS cannot write, as the boxes show them, and the
  // same texts at every width a box may have: each word stays on one line.
  void japaneseLinesBreakBetweenPhrases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    const QString name = QStringLiteral("/home/user/ダウンロード/Café del Mar - 한국어 노래.mid");
    const QString longName =
        QStringLiteral("/home/someone/Music/MIDI/Collection/Artists/Café del Mar/한국어 노래 모음/Track 01.mid");
    const QStringList refusal{"再生できません", "表せない", "シフトJIS", "名前を", "ため、"};
    const QStringList containing{"再生できません", "含まれている", "ファイルの", "シフトJIS", "文字が", "表せない"};
    QTest::newRow("a song handed in") << QStringLiteral("「%1」は名前をシフトJISで表せないため、再生できません").arg(name)
                                      << refusal;
    QTest::newRow("a long path handed in")
        << QStringLiteral("「%1」は名前をシフトJISで表せないため、再生できません").arg(longName) << refusal;
    QTest::newRow("single play")
        << QStringLiteral("このファイルの名前にはシフトJISで表せない文字が含まれているため、再生できません。\n%1").arg(name)
        << containing;
    QTest::newRow("a directory")
        << QStringLiteral("このディレクトリの名前にはシフトJISで表せない文字が含まれているため、選択できません。\n%1")
               .arg(name)
        << QStringList{"選択できません", "含まれている", "ディレクトリの", "シフトJIS", "文字が"};
  }
  void japaneseLinesBreakBetweenPhrases() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    const Seen seen = Shown(text);
    QCOMPARE(Visible(seen.text), text);
    QVERIFY2(seen.lines.size() > 1, "the text wraps");
    QVERIFY2(CutWords(seen.lines, words).isEmpty(), qPrintable(seen.lines.join(QStringLiteral(" / "))));
    QVERIFY2(seen.widestLine <= seen.labelWidth, qPrintable(seen.lines.join(QStringLiteral(" / "))));

    const QString shown = MessageBoxText(text, true);
    const QFont font = QApplication::font();
    for (int width = 150; width <= 600; width += 7) {
      const QStringList lines = Lines(shown, font, width);
      QVERIFY2(CutWords(lines, words).isEmpty(),
               qPrintable(QStringLiteral("%1 px: ").arg(width) + lines.join(QStringLiteral(" / "))));
    }
  }

  // The program goes on while a notice is up; its OK closes and frees it.
  void aNoticeWaitsForNoOne() {
    QWidget bar;
    bar.show();
    ShowNoticeBox(&bar, QStringLiteral("再生できるのは一度に一曲です。/m/b.mid は再生しません"));
    QMessageBox* box = bar.findChild<QMessageBox*>();
    QVERIFY(box);
    QPointer<QMessageBox> alive(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Visible(box->text()), QStringLiteral("再生できるのは一度に一曲です。/m/b.mid は再生しません"));
    QCOMPARE(box->windowTitle(), QStringLiteral("LYRAN95"));
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(alive.isNull());
  }

  void aShortTextStaysAsItIs() {
    const QString text = QStringLiteral("ＭＩＤＩファイル（ /home/a/b.mid）がありません");
    QCOMPARE(Shown(text).text, text);
  }
};

}  // namespace lyran

QTEST_MAIN(lyran::MessageBoxTest)
#include "message_box_test.moc"
