// Qt's own dialogs speak Japanese once the program has installed Qt's translation: the
// buttons of a message box and the file dialog's labels, heads and buttons.
#include "ui/qt_translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

namespace lyran {

class QtTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
    if (!QFile::exists(file)) QSKIP("needs qt6-translations-l10n (qtbase_ja.qm)");
    QVERIFY(InstallQtJapanese(*qApp));
  }

  void messageBoxButtonsReadJapanese() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("LYRAN95"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
  }

  // The dialog the program opens for a song: Qt's own widgets, not the desktop's.
  void fileDialogReadsJapanese() {
    QFileDialog dialog(nullptr, QStringLiteral("title"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QCOMPARE(dialog.labelText(QFileDialog::LookIn), QStringLiteral("アドレス:"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    const auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(details);
    QCOMPARE(details->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名前"));
  }
};

}  // namespace lyran

QTEST_MAIN(lyran::QtTranslationTest)
#include "qt_translation_test.moc"
