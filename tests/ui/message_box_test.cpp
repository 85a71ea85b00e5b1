// The program's message boxes wrap a long path within the screen, where it can be read
// whole, and leave short texts as they are.
#include "ui/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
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
  };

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
        seen = {box->text(), box->width(), label ? WidestLine(*label) : 1e9, label ? label->width() : 0};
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
    QString visible = seen.text;
    QCOMPARE(visible.remove(QChar(0x200B)), text);
  }

  void aShortTextStaysAsItIs() {
    const QString text = QStringLiteral("ＭＩＤＩファイル（ /home/a/b.mid）がありません");
    QCOMPARE(Shown(text).text, text);
  }
};

}  // namespace lyran

QTEST_MAIN(lyran::MessageBoxTest)
#include "message_box_test.moc"
