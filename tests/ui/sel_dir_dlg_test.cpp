// The directory chooser and the conversion target dialog, driven as a user drives them:
// the start directory and the result go through AppState::DirectoryChoice.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "core/app_state.h"
#include "support/qt_helpers.h"
#include "ui/qt_text.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/sel_dir_dlg.h"

using namespace lyran;
using test::Find;
using test::WhileShown;

namespace {

// click() runs the button's handlers before it returns, so a caller may read what the press left
// behind on its next line.
void Click(QWidget& dialog, const char* name) { Find<QPushButton>(&dialog, name)->click(); }

// The path comes from the current index through FilePathRole, so the result is a full path and not
// the name the row shows. With no tree, or with no current row, it is an empty string, and the
// caller's comparison fails.
QString TreeDirectory(QWidget& dialog) {
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("SelDirectoryListBox"));
  return tree ? tree->currentIndex().data(QFileSystemModel::FilePathRole).toString() : QString();
}

}  // namespace

// The tests share only tmp_ and midi_, and each makes its own AppState and dialogs. What a test
// creates on disk under tmp_ stays for those after it: file.txt and the snow directory remain
// until the object goes.
class SelDirDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before the first test and before the data functions, which is why their rows
  // can already use midi_ and tmp_.
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    QVERIFY(QDir(tmp_.path()).mkpath(QStringLiteral("MIDI/Sub")));
    midi_ = tmp_.path() + QStringLiteral("/MIDI");
  }

  // Opened with an absolute path, the tree stands there and OK returns it without "/".
  void opensAtAbsolutePathAndReturnsItWithoutSlash() {
    AppState st;
    TSelDirDlg dialog(st);
    // DirectoryChoice is both the input and the result, so it has to be set before
    // ChooseDirectory. The trailing "/" given here is what the result must lack.
    st.DirectoryChoice = FromQt(midi_ + QStringLiteral("/"));
    QString shown, panel;
    // The first callable opens the dialog and the second acts while it is up. Values are carried
    // out in locals and compared afterwards, because a failing QCOMPARE inside the lambda would
    // return from the lambda only, before the click that ends the dialog.
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] {
      shown = TreeDirectory(dialog);
      panel = dialog.findChild<QLabel*>(QStringLiteral("DirPanel"))->text();
      Click(dialog, "OkBitBtn");
    });
    QCOMPARE(shown, midi_);
    QCOMPARE(panel, midi_);
    QCOMPARE(ToQt(st.DirectoryChoice), midi_);
  }

  // The root is the exception to the rule of no trailing "/": without it nothing would be left,
  // and an empty choice is what Cans gives.
  void rootReturnsSlash() {
    AppState st;
    TSelDirDlg dialog(st);
    st.DirectoryChoice = "/";
    QString root;
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] {
      root = dialog.findChild<QComboBox*>(QStringLiteral("SelDriveComboBox"))->currentText();
      Click(dialog, "OkBitBtn");
    });
    QCOMPARE(root, QStringLiteral("/"));
    QCOMPARE(st.DirectoryChoice, std::string("/"));
  }

  // The two ways out without OK differ: Cans empties DirectoryChoice, while closing by the frame
  // leaves the caller's value as it was.
  void cansEmptiesAndFrameKeeps() {
    AppState st;
    TSelDirDlg dialog(st);
    st.DirectoryChoice = FromQt(midi_);
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] { Click(dialog, "CansBitBtn"); });
    QCOMPARE(st.DirectoryChoice, std::string());

    // Cans has just emptied the choice, so it is set again; otherwise there would be nothing for
    // the frame to keep.
    st.DirectoryChoice = FromQt(midi_);
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] { dialog.close(); });
    QCOMPARE(ToQt(st.DirectoryChoice), midi_);
  }

  // Text that is no absolute path, or a directory that does not exist, leaves the tree
  // where the last use left it.
  void otherTextLeavesTreeWhereItWas_data() {
    QTest::addColumn<QString>("choice");
    QTest::newRow("relative") << QStringLiteral("MIDI");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << tmp_.path() + QStringLiteral("/NoSuchDir");
    // The ".." leads back out of MIDI to tmp_/file.txt, so this path is absolute and exists but
    // names no directory.
    QTest::newRow("a file") << tmp_.path() + QStringLiteral("/MIDI/../file.txt");
  }
  void otherTextLeavesTreeWhereItWas() {
    QFETCH(QString, choice);
    // Made for the row "a file"; opening it again for the other rows only truncates it.
    QFile file(tmp_.path() + QStringLiteral("/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    AppState st;
    TSelDirDlg dialog(st);
    QString sub = midi_ + QStringLiteral("/Sub");
    st.DirectoryChoice = FromQt(sub);
    // The first showing puts the tree on MIDI/Sub. The same dialog is then shown a second time,
    // since the position under test is the one it keeps between uses.
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] { Click(dialog, "OkBitBtn"); });
    st.DirectoryChoice = FromQt(choice);
    QString shown;
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] {
      shown = TreeDirectory(dialog);
      Click(dialog, "OkBitBtn");
    });
    QCOMPARE(shown, sub);
    // OK returns where the tree stands and not the text passed in: "MIDI" goes in and the full
    // path of MIDI/Sub comes out.
    QCOMPARE(ToQt(st.DirectoryChoice), sub);
  }

  // A directory whose name has no CP932 form is refused with a message; the dialog
  // stays open and DirectoryChoice is untouched.
  void refusesNameWithoutCp932Form() {
    QString snow = midi_ + QStringLiteral("/snow\u2603");
    QVERIFY(QDir().mkpath(snow));
    AppState st;
    TSelDirDlg dialog(st);
    st.DirectoryChoice = FromQt(midi_);
    QString message;
    bool stillOpen = false;
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] {
      auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("SelDirectoryListBox"));
      QPersistentModelIndex parent = tree->currentIndex();   // rows move while the tree sorts
      QPersistentModelIndex child;
      // The model fills in folders in the background, so the search is repeated for up to five
      // seconds, asking for the row count anew each time. The lambda turns the search into the
      // single expression that the macro evaluates on every try.
      QTRY_VERIFY_WITH_TIMEOUT(
          [&] {
            for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
              QModelIndex at = tree->model()->index(row, 0, parent);
              if (at.data(QFileSystemModel::FilePathRole).toString() == snow) child = at;
            }
            return child.isValid();
          }(),
          5000);
      tree->setCurrentIndex(child);
      // It has to exist before the click, so that a box opened inside click() is answered there
      // and its text can be read on the next line.
      test::MessageBoxAnswerer boxes;
      Click(dialog, "OkBitBtn");
      message = boxes.Last();
      // Taken before Cans is pressed, as that press closes the dialog in any case.
      stillOpen = dialog.isVisible();
      Click(dialog, "CansBitBtn");
    });
    QVERIFY(message.contains(QStringLiteral("シフトJIS")));
    QVERIFY(stillOpen);
    // The empty value is the work of the closing Cans, as in cansEmptiesAndFrameKeeps; it shows
    // that the refused name was not left in the choice.
    QCOMPARE(st.DirectoryChoice, std::string());
  }

  // A screen reader, the desktop's automation or a black-box test reads the tree through
  // accessibility, row by row and cell by cell: it finds the names the user sees and no
  // columns the tree does not show, and Qt has nothing to say about it.
  void accessibilityReadsTheNamesTheTreeShows() {
    // A directory of its own, because the row count of exactly 12 below would be upset by what
    // other tests leave in tmp_.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    for (int i = 0; i < 12; ++i) QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("MIDI/D%1/Sub").arg(i)));
    AppState st;
    TSelDirDlg dialog(st);
    st.DirectoryChoice = FromQt(tmp.path() + QStringLiteral("/MIDI"));
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("SelDirectoryListBox"));
    // Static because a message handler is a plain function pointer, so its lambda can capture
    // nothing. A static list outlives the call, hence the clear().
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    QStringList names;
    int columns = -1;
    WhileShown(dialog, [&] { dialog.ChooseDirectory(); }, [&] {
      const QPersistentModelIndex midi = tree->currentIndex();
      // Row 0 can be expanded only when the folders have arrived; D0 to D11 make 12.
      QTRY_COMPARE_WITH_TIMEOUT(tree->model()->rowCount(midi), 12, 5000);
      // Opening the first folder brings its Sub into view, which gives the reading a third level
      // below MIDI.
      tree->expand(tree->model()->index(0, 0, midi));
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tree);
      QAccessibleTableInterface* table = accessible->tableInterface();
      // The model reads each folder's folders on a thread of its own: read the cells again
      // until the expanded folder's row has come.
      auto read = [&] {
        // Each try starts afresh, so names ends up holding the last reading and not a sum of all
        // tries.
        names.clear();
        for (int i = 0; i < accessible->childCount(); ++i) {
          QAccessibleInterface* cell = accessible->child(i);
          if (!cell || cell->role() != QAccessible::TreeItem) continue;
          QAccessibleTableCellInterface* place = cell->tableCellInterface();
          // From the cell to its row and column and back through the table: a name counts only if
          // both directions lead to a cell.
          QAccessibleInterface* again = table->cellAt(place->rowIndex(), place->columnIndex());
          if (again) names << again->text(QAccessible::Name);
        }
        return names.contains(QStringLiteral("MIDI")) && names.contains(QStringLiteral("D0")) &&
               names.contains(QStringLiteral("Sub"));
      };
      QTRY_VERIFY_WITH_TIMEOUT(read(), 5000);
      // Read while the dialog is up. QFileSystemModel has four columns, so 1 means that the hidden
      // ones are not reported.
      columns = table->columnCount();
      Click(dialog, "CansBitBtn");
    });
    // Put back before the first check, because a failing check returns at once and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(previous);
    QCOMPARE(columns, 1);
    QVERIFY2(names.contains(QStringLiteral("MIDI")) && names.contains(QStringLiteral("D0")) &&
                 names.contains(QStringLiteral("Sub")),
             qPrintable(names.join(QLatin1Char(' '))));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
  }

  // Each button of the conversion target dialog and what DirectoryChoice holds after it.
  void convertTarget_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("inChooser");
    QTest::addColumn<QString>("expected");
    // An empty button stands for closing by the frame, and an empty inChooser for a row in which
    // the chooser is not opened.
    QTest::newRow("list 0") << "List0BitBtn" << QString() << "0";
    QTest::newRow("list 1") << "List1BitBtn" << QString() << "1";
    QTest::newRow("cans") << "CansBitBtn" << QString() << QString();
    QTest::newRow("frame") << QString() << QString() << QString();
    QTest::newRow("other, ok") << "OtherBitBtn" << "OkBitBtn" << midi_;
    QTest::newRow("other, cans") << "OtherBitBtn" << "CansBitBtn" << QString();
  }
  void convertTarget() {
    QFETCH(QString, button);
    QFETCH(QString, inChooser);
    QFETCH(QString, expected);
    AppState st;
    st.settings.LST0DIR = "/music/zero/";
    st.settings.LST1DIR = "/music/one/";
    TSelDirDlg chooser(st);
    st.DirectoryChoice = FromQt(midi_);   // the chooser's last use
    // This leaves the chooser's tree on midi_. In the row "other, ok" the choice is empty when the
    // chooser opens, so the tree stays there and OK returns midi_.
    WhileShown(chooser, [&] { chooser.ChooseDirectory(); }, [&] { Click(chooser, "OkBitBtn"); });

    TSelCnvDlg dialog(st, chooser);
    dialog.ShowListDirectories();
    // The preparation above left midi_ here; cleared, it cannot pass for a result of the dialog
    // under test.
    st.DirectoryChoice.clear();
    QString panel0;
    WhileShown(dialog, [&] { dialog.exec(); }, [&] {
      panel0 = dialog.findChild<QLabel*>(QStringLiteral("Dir0Panel"))->text();
      if (button.isEmpty()) {
        dialog.close();
        return;
      }
      // The press on OtherBitBtn does not return while the chooser is open, so the chooser's
      // button must be arranged first. The zero timer fires once the chooser's event loop runs.
      if (!inChooser.isEmpty())
        QTimer::singleShot(0, &chooser, [&] { Click(chooser, inChooser.toLatin1().constData()); });
      Click(dialog, button.toLatin1().constData());
    });
    QCOMPARE(panel0, QStringLiteral(" /music/zero/"));
    QCOMPARE(ToQt(st.DirectoryChoice), expected);
  }

  // A directory longer than its panel shows its beginning and its end, the whole of it
  // in the tooltip.
  void convertTargetShowsTheEndOfALongDirectory() {
    AppState st;
    // 17 + 60 + 11 = 88 characters, with the long run in the middle, so that the start and the end
    // remain recognisable after shortening.
    const std::string longDir = "/home/user/music/" + std::string(60, 'x') + "/list/zero/";
    st.settings.LST0DIR = longDir;
    st.settings.LST1DIR = "/music/one/";
    TSelDirDlg chooser(st);
    TSelCnvDlg dialog(st, chooser);
    dialog.ShowListDirectories();
    const QString shown = dialog.Dir0Panel->text();
    QVERIFY2(shown.startsWith(QStringLiteral(" /home/user/")) && shown.endsWith(QStringLiteral("/list/zero/")),
             qPrintable(shown));
    // U+2026, the single ellipsis character, marks the part left out.
    QVERIFY(shown.contains(QChar(0x2026)));
    QCOMPARE(dialog.Dir0Panel->toolTip(), ToQt(longDir));
    QCOMPARE(dialog.Dir1Panel->text(), QStringLiteral(" /music/one/"));
    // A directory that fits is shown whole, and then the tooltip stays empty.
    QVERIFY(dialog.Dir1Panel->toolTip().isEmpty());
  }

  // Hints are decided when the dialog is made: withHints keeps its tooltips even though USEHNT2 is
  // 0 by the time they are read.
  void convertTargetHintsFollowSetting() {
    AppState st;
    TSelDirDlg chooser(st);
    TSelCnvDlg withHints(st, chooser);
    st.settings.USEHNT2 = 0;
    TSelCnvDlg without(st, chooser);
    QCOMPARE(withHints.findChild<QPushButton*>(QStringLiteral("CansBitBtn"))->toolTip(),
             QStringLiteral("コンバートを中止する"));
    QVERIFY(without.findChild<QPushButton*>(QStringLiteral("CansBitBtn"))->toolTip().isEmpty());
  }

 private:
  QTemporaryDir tmp_;
  // Held without a trailing "/", the form in which the chooser returns a directory; tests that
  // need the slash add it.
  QString midi_;
};

QTEST_MAIN(SelDirDlgTest)
#include "sel_dir_dlg_test.moc"
