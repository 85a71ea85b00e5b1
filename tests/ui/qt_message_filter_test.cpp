// Qt's warning about a screen reader's question for a row that has gone stays off
// stderr; every other message reaches the handler that was there before.
#include "ui/qt_message_filter.h"

#include <QtTest>

namespace lyran {

namespace {
QStringList received;
void Recording(QtMsgType, const QMessageLogContext&, const QString& message) { received << message; }
}  // namespace

class QtMessageFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void onlyTheStaleQuestionIsKeptBack() {
    const QtMessageHandler outer = qInstallMessageHandler(Recording);
    QuietenStaleAccessibilityQuestions();
    received.clear();
    qWarning() << "QAccessibleTree::indexFromLogical: invalid index: " << 22 << 0 << " for " << "QTreeView";
    qWarning("QAccessibleTable::child: invalid index");
    qWarning("QDialog::exec: Recursive call detected");
    qDebug("a debug line");
    qCritical("QAccessibleTree::indexFromLogical: invalid index (as a critical message)");
    const QStringList seen = received;
    qInstallMessageHandler(outer);
    QCOMPARE(seen, (QStringList{"QAccessibleTable::child: invalid index", "QDialog::exec: Recursive call detected",
                                "a debug line",
                                "QAccessibleTree::indexFromLogical: invalid index (as a critical message)"}));
  }
};

}  // namespace lyran

QTEST_MAIN(lyran::QtMessageFilterTest)
#include "qt_message_filter_test.moc"
