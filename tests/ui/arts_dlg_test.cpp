// The artist dialog driven as a user drives it: artists picked in the lists, OK, DATA
// SCAN and CANS, with two play list files in a temporary directory.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "support/fakes.h"
#include "support/qt_helpers.h"
#include "ui/arts_dlg.h"
#include "ui/qt_text.h"

using namespace lyran;
using test::Find;
using test::WhileShown;

namespace {

// Fields are title, path, volume offset and rank, split by tabs. Ranks 0 to 3 stand for L, M, S
// and R, so "Unheard" (3) must stay out of the queue. "Handelian Players" is there because an
// artist matches as part of a title: picking "Handel" takes that song too. The tests name lines by
// index, so a new line belongs at the end.
const std::vector<std::string> kList0 = {
    "Air by Handel\t/m/air.mid\t+0\t1",
    "Toccata by Bach\t/m/toccata.mid\t-1\t0",
    "!1 Water Music by Handel\t/m/water.mid\t+2\t2",
    "Unheard by Handel\t/m/unheard.mid\t+0\t3",
    "Suite by Handelian Players\t/m/suite.mid\t+0\t1",
    "Lullaby by Brahms\t/m/lullaby.mid\t+0\t1",
};
// "Gavotte" has rank 3 (R), so picking Bach here yields only the fugue.
const std::vector<std::string> kList1 = {
    "Largo by Handel\t/n/largo.mid\t+0\t1",
    "!2 Fugue by Bach\t/n/fugue.mid\t+1\t1",
    "Gavotte by Bach\t/n/gavotte.mid\t+0\t3",
};

// Binary mode keeps the CR LF as written. Opening truncates, so a test can replace a list file,
// and the stream closes on return, before a dialog reads it.
void WriteList(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& line : lines) out << line << "\r\n";
}

QStringList Texts(const std::vector<std::string>& lines) {
  QStringList texts;
  for (const auto& line : lines) texts << ToQt(line);
  return texts;
}

}  // namespace

// Where a dialog is shown, WhileShown gets two functions: one shows it and reads what remains
// after it closes, the other acts as the user meanwhile. Checks on the queue and the view follow
// once the dialog is gone.
class ArtsDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before every test slot, so list files, settings and queue changed by one
  // test don't reach the next.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    world_ = std::make_unique<test::FakeWorld>();
    AppState& st = world_->st;
    // The trailing "/" is part of the value, as the directory is held as a plain string. Both
    // lists share this directory.
    st.List0FileDir = FromQt(dir_->path()) + "/";
    st.List1FileDir = st.List0FileDir;
    WriteList(st.List0File(), kList0);
    WriteList(st.List1File(), kList1);
    ArtistLists& lists = world_->artistLists;
    for (const char* artist : {"Handel", "Bach", "Handelian", "Brahms"}) lists.ArtistListBox.Add(artist);
    lists.ArtistListBox.SetSorted(true);
  }

  // Handel then Bach: list 0's Handel songs, list 0's Bach songs, list 1's Handel songs,
  // list 1's Bach songs, each in file order; R songs left out.
  void norQueuesPickedArtistsListByList() {
    TArtsDlg dialog(world_->ctx);
    // -1 is neither Accepted (1) nor Rejected (0), so a result that was never read fails the
    // check.
    int result = -1;
    WhileShown(dialog, [&] { dialog.ShowArtistDialog(); result = dialog.result(); }, [&] {
      Pick(dialog, "Handel", false);
      Pick(dialog, "Bach", true);
      Button(dialog, "OkBitBtn")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(Queue(), Texts({kList0[0], kList0[2], kList0[4], kList0[1], kList1[0], kList1[1]}));
    // The play list shows the rank as its letter, then offset and title: "Toccata by Bach", offset
    // -1 and rank 0, becomes "L -1 Toccata by Bach".
    QCOMPARE(Texts(world_->view.lines), Texts({
                                     "M +0 Air by Handel", "S +2 !1 Water Music by Handel",
                                     "M +0 Suite by Handelian Players", "L -1 Toccata by Bach",
                                     "M +0 Largo by Handel", "M +1 !2 Fugue by Bach"}));
    QVERIFY(!world_->st.MainListBox.Sorted());
  }

  // NEW orders the whole queue by title across both lists, whatever the order of picking: Bach is
  // picked first here, yet his Toccata comes last. "!" sorts before letters, which puts "!1 Water
  // Music" and "!2 Fugue" ahead of "Air".
  void newSortsMarkedTitlesFirst() {
    world_->st.settings.RNDMODE = NEW;
    TArtsDlg dialog(world_->ctx);
    WhileShown(dialog, [&] { dialog.ShowArtistDialog(); }, [&] {
      Pick(dialog, "Bach", false);
      Pick(dialog, "Handel", false);
      Button(dialog, "OkBitBtn")->click();
    });
    QCOMPARE(Queue(), Texts({kList0[2], kList1[1], kList0[0], kList1[0], kList0[4], kList0[1]}));
    QVERIFY(!world_->st.MainListBox.Sorted());
  }

  // DATA SCAN shows the selected artist's titles sorted, without R songs; CANS then
  // leaves those songs, in file order, as the queue, and the play list is not rebuilt.
  void dataScanThenCansLeavesArtistSongs() {
    TArtsDlg dialog(world_->ctx);
    QStringList shown;
    int result = -1;
    WhileShown(dialog, [&] { dialog.ShowArtistDialog(); result = dialog.result(); }, [&] {
      // The artist is only selected, not picked: DATA SCAN works from the current row.
      Select(dialog, "ArtistListBox", "Handel");
      Button(dialog, "ScanBitBtn")->click();
      shown = Items(dialog, "DataListBox");
      Button(dialog, "CansBitBtn")->click();
    });
    // The result is Rejected although the queue has changed, so a caller can't take Rejected to
    // mean that nothing happened.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(shown, (QStringList{"!1 Water Music by Handel", "Air by Handel", "Largo by Handel",
                                 "Suite by Handelian Players"}));
    QCOMPARE(Queue(), Texts({kList0[0], kList0[2], kList0[4], kList1[0]}));
    QVERIFY(world_->view.lines.empty());
    QVERIFY(!world_->st.MainListBox.Sorted());
  }

  // Putting an artist back returns it to its sorted place; a missing list file is skipped.
  void putBackAndMissingListFile() {
    // The file goes before the dialog opens, so OK finds only list 0 and Largo is absent from the
    // queue.
    QFile::remove(QString::fromStdString(world_->st.List1File()));
    TArtsDlg dialog(world_->ctx);
    QStringList artistsAfterPutBack;
    WhileShown(dialog, [&] { dialog.ShowArtistDialog(); }, [&] {
      Pick(dialog, "Brahms", false);
      Pick(dialog, "Handel", false);
      Select(dialog, "PickUpListBox", "Brahms");
      Button(dialog, "PutBitBtn")->click();
      artistsAfterPutBack = Items(dialog, "ArtistListBox");
      Button(dialog, "OkBitBtn")->click();
    });
    // Handel is missing because he is still picked. Brahms, put back, has no song in the queue.
    QCOMPARE(artistsAfterPutBack, (QStringList{"Bach", "Brahms", "Handelian"}));
    QCOMPARE(Queue(), Texts({kList0[0], kList0[2], kList0[4]}));
  }

  // A rank that is not a number: the error box comes after the cursor is back, and the
  // dialog stays open.
  void failedOkShowsErrorAndStaysOpen() {
    std::vector<std::string> bad = kList1;
    // The bad line is a Handel song, so the pick below covers it; the "x" in its rank field must
    // appear in the error text.
    bad.push_back("Minuet by Handel\t/n/minuet.mid\t+0\tx");
    WriteList(world_->st.List1File(), bad);
    TArtsDlg dialog(world_->ctx);
    bool cursorRestored = false;
    // The function runs when the box appears, the only moment that shows whether the wait cursor
    // went first.
    test::MessageBoxAnswerer boxes([&] { cursorRestored = QApplication::overrideCursor() == nullptr; });
    bool stillOpen = false;
    WhileShown(dialog, [&] { dialog.ShowArtistDialog(); }, [&] {
      Pick(dialog, "Handel", false);
      Button(dialog, "OkBitBtn")->click();
      stillOpen = dialog.isVisible();
      // The failed OK leaves the dialog up, so this click is what ends it.
      Button(dialog, "CansBitBtn")->click();
    });
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.Last().contains(QStringLiteral("'x'")));
    QVERIFY(cursorRestored);
    QVERIFY(stillOpen);
    QVERIFY(!world_->st.MainListBox.Sorted());
  }

  // The settings change between the two constructors and the checks come last, so this also shows
  // that a dialog keeps the font and hints it was built with.
  void fontsAndHintsFollowSettings() {
    world_->st.settings.USEFONT = 1;
    world_->st.settings.FONTSIZ = 15;
    world_->st.settings.USEHNT2 = 0;
    TArtsDlg plain(world_->ctx);
    world_->st.settings.USEFONT = 0;
    world_->st.settings.USEHNT2 = 1;
    TArtsDlg hinted(world_->ctx);
    QFont serif = plain.findChild<QListWidget*>(QStringLiteral("DataListBox"))->font();
    // QFont::family gives the name asked for, not the font the system found.
    QCOMPARE(serif.family(), QStringLiteral("IPAMincho"));
    QCOMPARE(serif.pointSize(), 15);
    QCOMPARE(hinted.findChild<QListWidget*>(QStringLiteral("ArtistListBox"))->font().family(),
             QStringLiteral("IPAGothic"));
    QVERIFY(Button(plain, "GetBitBtn")->toolTip().isEmpty());
    QCOMPARE(Button(hinted, "GetBitBtn")->toolTip(), QStringLiteral("選択する"));
    QCOMPARE(hinted.windowTitle(), QStringLiteral("アーチストの選択"));
  }

 private:
  static QPushButton* Button(QWidget& dialog, const char* name) { return Find<QPushButton>(&dialog, name); }
  static QStringList Items(QWidget& dialog, const char* list) {
    auto* widget = Find<QListWidget>(&dialog, list);
    QStringList items;
    for (int row = 0; row < widget->count(); ++row) items << widget->item(row)->text();
    return items;
  }
  // Returns null when no row has exactly this text, leaving the selection as it was.
  static QListWidgetItem* Select(QWidget& dialog, const char* list, const char* text) {
    auto* widget = Find<QListWidget>(&dialog, list);
    auto found = widget->findItems(QString::fromLatin1(text), Qt::MatchExactly);
    if (found.isEmpty()) return nullptr;
    widget->setCurrentItem(found.front());
    return found.front();
  }
  // Picks an artist with the button or by a double click on it.
  static void Pick(QWidget& dialog, const char* artist, bool doubleClick) {
    QListWidgetItem* item = Select(dialog, "ArtistListBox", artist);
    // An absent artist is passed over silently; the test then fails at its comparison of the
    // queue.
    if (!item) return;
    if (!doubleClick) {
      Button(dialog, "GetBitBtn")->click();
      return;
    }
    // Taken before the clicks, since picking moves the artist out of this list and the item may
    // not outlive that.
    auto* widget = item->listWidget();
    QApplication::processEvents();   // lets the list lay its items out
    // visualItemRect is in viewport coordinates, so the clicks go to the viewport, not the list
    // widget.
    QPoint at = widget->visualItemRect(item).center();
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);   // the view needs the first press
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
  }
  QStringList Queue() const { return Texts(world_->st.MainListBox.Lines()); }

  // Declared before the world, so the directory is destroyed after it.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<test::FakeWorld> world_;
};

QTEST_MAIN(ArtsDlgTest)
#include "arts_dlg_test.moc"
