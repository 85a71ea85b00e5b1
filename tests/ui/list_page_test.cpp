// The setup dialog's two list pages offscreen, driven as a user drives them: every
// control by name, caption and hint on both pages, a title clicked and written back, a
// selection moved to the other page, the document buttons and audition, the manual add
// through the program's file dialog, a big folder added with its progress dialog, and
// the list font.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <map>
#include <mutex>
#include <thread>

#include "core/cp932.h"
#include "player/loudness_meter.h"
#include "support/fakes.h"
#include "support/file_dialog.h"
#include "support/midi_file.h"
#include "support/qt_helpers.h"
#include "support/temp_dir.h"
#include "ui/open_dialog.h"
#include "ui/radio_group.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_list_page.h"

using namespace lyran;
using test::Find;

namespace {

// A dialog over a program directory of its own; list 1 lives in a directory of its own,
// as a command-line argument puts it.
struct Pages {
  Pages() {
    w.st.ProgramDir = w.st.List0FileDir = home.dir();
    std::filesystem::create_directories(home.path() / "list1");
    w.st.List1FileDir = home.dir() + "list1/";
    dlg = std::make_unique<TSetUpDlg>(w.st, w.volume, w.main, w.directories, open);
    dlg->FormCreate();
    dlg->SetUpBitBtnClick();
  }
  template <typename T = QWidget>
  T* Get(const char* name) const {
    return Find<T>(dlg.get(), name);
  }
  // Chooses the notebook page of list 0 or 1, as a click on its tab does.
  void Choose(int list) { Get<QTabWidget>("LyranSet")->setCurrentIndex(list + 1); }
  ListPage* Page(int list) const { return list == 0 ? dlg->List0Page : dlg->List1Page; }
  QStringList Titles(int list) const {
    QStringList titles;
    QListWidget* box = Page(list)->ListListBox;
    for (int i = 0; i < box->count(); ++i) titles << box->item(i)->text();
    return titles;
  }
  void Click(int list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QListWidget* box = Page(list)->ListListBox;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, keys, box->visualItemRect(box->item(row)).center());
  }
  std::string ListFile(int list) { return home.read(list == 0 ? "LYRAN.DT0" : "list1/LYRAN.DT1"); }

  test::TempDir home;
  test::FakeWorld w;
  OpenDialog open;
  std::unique_ptr<TSetUpDlg> dlg;
};

QString Caption(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
  return QString();
}

// The label that names an edit.
QLabel* LabelOf(QWidget* page, QWidget* edit) {
  for (QLabel* label : page->findChildren<QLabel*>())
    if (label->buddy() == edit) return label;
  qFatal("no label for %s", qPrintable(edit->objectName()));
}

using test::WhenFileDialogShows;

// Meters that hear each song at the loudness the test gives its file name; a name
// given none fails, and "slow" songs render until a cancel stops them. Any thread.
class FakeMeters : public LoudnessMeters {
 public:
  std::map<std::string, double> lufs;   // by file name
  std::mutex mutex;
  std::vector<std::string> asked;       // file names, in no fixed order

  std::unique_ptr<LoudnessMeter> MakeMeter() override { return std::make_unique<Meter>(*this); }

 private:
  struct Meter : LoudnessMeter {
    explicit Meter(FakeMeters& m) : meters(m) {}
    SongLoudness Measure(const std::string& path, const std::atomic<bool>& cancel) override {
      const std::string name = std::filesystem::path(path).filename().string();
      {
        std::lock_guard lock(meters.mutex);
        meters.asked.push_back(name);
      }
      if (name.rfind("slow", 0) == 0) {
        while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {};
      }
      const auto found = meters.lufs.find(name);
      if (found == meters.lufs.end()) return {SongLoudness::Kind::Failed, 0, "「" + name + "」を開けません"};
      return {SongLoudness::Kind::Measured, found->second};
    }
    FakeMeters& meters;
  };
};

}  // namespace

class ListPageTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsByNameCaptionAndHint_data();
  void controlsByNameCaptionAndHint();
  void titleClickShowsTheEntryAndWritesItBack();
  void untouchedTitleAndPathGoBackByteForByte_data();
  void untouchedTitleAndPathGoBackByteForByte();
  void selectedTitlesMoveToTheOtherPage();
  void documentButtonsAndAudition();
  void pathFieldShowsTheNoDropCursorWhilePressed();
  void manualAddStartsInTheListDirectoryAndFindsLowerCaseNames();
  void bigFolderShowsItsProgress();
  void listFontReachesBothPages();
  void volumeMeasurementSetsOnlyTheOffsets();
  void volumeMeasurementOfTheSelectionCancelledMidway();
  void aListWrittenFromOutsideIsReadAgainWhenTheDialogOpens();
};

void ListPageTest::controlsByNameCaptionAndHint_data() {
  QTest::addColumn<int>("list");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("hint");
  const char* const rows[][3] = {
      {"Feel%1RadioGroup", " あなたはこの曲が? ", "再生確率（L=200/M=100/S=50/R=0%）"},
      {"Vol%1ScrollBar", "", "自動音量調整値の設定をする"},
      {"Edit%1Button", "修正", ""},
      {"Del%1Button", "削除", ""},
      {"Ctrl%1Button", "!CTRL", "新曲マーク(!1,!2,!3)を制御する"},
      {"TxtButton%1", "TXT閲覧", "TXTファイルを閲覧する"},
      {"DocButton%1", "DOC閲覧", "DOCファイルを閲覧する"},
      {"Man%1Button", "手動追加", ""},
      {"Auto%1Button", "自動追加", ""},
      {"Mon%1Button", "試聴する", ""},
      {"Measure%1Button", "音量測定", "選択した曲の音量を測って音量補正を決める"},
  };
  for (int list : {0, 1}) {
    for (const auto& r : rows) {
      const QString name = QString::fromLatin1(r[0]).arg(list);
      QTest::newRow(qPrintable(name)) << list << name << QString::fromUtf8(r[1]) << QString::fromUtf8(r[2]);
    }
    const QString other = list == 0 ? QStringLiteral("１") : QStringLiteral("０");
    QTest::newRow(qPrintable(QStringLiteral("Move%1BitBtn").arg(list)))
        << list << QStringLiteral("Move%1BitBtn").arg(list) << QStringLiteral("移動")
        << QStringLiteral("指定した曲をリスト%1に移動する").arg(other);
    QTest::newRow(qPrintable(QStringLiteral("Copy%1BitBtn").arg(list)))
        << list << QStringLiteral("Copy%1BitBtn").arg(list) << QStringLiteral("複写")
        << QStringLiteral("指定した曲をリスト%1にコピーする").arg(other);
  }
}

void ListPageTest::controlsByNameCaptionAndHint() {
  QFETCH(int, list);
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QString, hint);
  Pages p;
  QWidget* page = p.Page(list);
  QWidget* control = Find(page, qPrintable(name));
  QCOMPARE(Caption(control), caption);
  QCOMPARE(control->toolTip(), hint);
  if (name.startsWith(QLatin1String("TxtButton")) || name.startsWith(QLatin1String("DocButton")))
    QVERIFY(!control->isEnabled());
  // The title list, the fields and the volume row; the edits are named by their labels.
  QCOMPARE(Find<QListWidget>(page, qPrintable(QStringLiteral("List%1ListBox").arg(list)))->selectionMode(),
           QAbstractItemView::ExtendedSelection);
  auto* nameEdit = Find<QLineEdit>(page, qPrintable(QStringLiteral("Name%1Edit").arg(list)));
  auto* pathEdit = Find<QLineEdit>(page, qPrintable(QStringLiteral("Path%1Edit").arg(list)));
  QCOMPARE(LabelOf(page, nameEdit)->text(), QStringLiteral("曲名"));
  QCOMPARE(LabelOf(page, nameEdit)->toolTip(), QStringLiteral("曲名の編集欄"));
  QCOMPARE(LabelOf(page, pathEdit)->text(), QStringLiteral("PATH"));
  QCOMPARE(LabelOf(page, pathEdit)->toolTip(), QStringLiteral("この欄は表示専用です"));
  auto* bar = Find<QScrollBar>(page, qPrintable(QStringLiteral("Vol%1ScrollBar").arg(list)));
  QCOMPARE(bar->minimum(), -5);
  QCOMPARE(bar->maximum(), 5);
  QCOMPARE(Find<QLabel>(page, qPrintable(QStringLiteral("Vol%1Panel").arg(list)))->text(), QStringLiteral("+0"));
  QStringList items;
  auto* feel = Find<RadioGroup>(page, qPrintable(QStringLiteral("Feel%1RadioGroup").arg(list)));
  for (int i = 0; i < feel->Count(); ++i) items << feel->Item(i)->text();
  QCOMPARE(items, (QStringList{"とても好きです(L)", "普通かな?(M)", "それほどでも(S)", "しばらくお休み(R)"}));
  // The second hint setting hides the page's hints with the rest of the notebook's.
  p.dlg->SetHintsShown(false);
  QVERIFY(control->toolTip().isEmpty());
}

// A stored "+7" shows as stored with the bar at its end, a rank 5 selects (R); written
// back they become "+5" and "3", and the title list shows the edited title in place.
void ListPageTest::titleClickShowsTheEntryAndWritesItBack() {
  Pages p;
  p.home.write("b.TXT", "notes");
  p.home.write("LYRAN.DT0", Sjis("Zebra\t" + p.home.dir() + "z.mid\t-2\t0\r\n!1 Bird\t" + p.home.dir() +
                                 "b.mid\t+7\t5\r\n"));
  p.Choose(0);
  QCOMPARE(p.Titles(0), (QStringList{"!1 Bird", "Zebra"}));
  ListPage* page = p.Page(0);
  p.Click(0, 0);
  QCOMPARE(page->NameEdit->text(), QStringLiteral("!1 Bird"));
  QCOMPARE(page->PathEdit->text(), QString::fromStdString(p.home.dir() + "b.mid"));
  QCOMPARE(page->VolScrollBar->value(), 5);
  QCOMPARE(page->VolPanel->text(), QStringLiteral("+7"));
  QCOMPARE(page->FeelRadioGroup->ItemIndex(), 3);
  QVERIFY(page->TxtButton->isEnabled());
  QVERIFY(!page->DocButton->isEnabled());

  page->NameEdit->setText(QStringLiteral("小鳥"));
  page->EditButton->click();
  QCOMPARE(p.ListFile(0), Sjis("小鳥\t" + p.home.dir() + "b.mid\t+5\t3\r\nZebra\t" + p.home.dir() +
                               "z.mid\t-2\t0\r\n"));
  QCOMPARE(p.Titles(0), (QStringList{"小鳥", "Zebra"}));
  QVERIFY(page->NameEdit->text().isEmpty());
  QCOMPARE(page->VolScrollBar->value(), 0);
  QCOMPARE(page->FeelRadioGroup->ItemIndex(), -1);

  // The arrow keys move the current title and show it, as a click does.
  QTest::keyClick(page->ListListBox, Qt::Key_Down);
  QCOMPARE(page->NameEdit->text(), QStringLiteral("Zebra"));
  QCOMPARE(page->VolPanel->text(), QStringLiteral("-2"));
}

void ListPageTest::untouchedTitleAndPathGoBackByteForByte_data() {
  QTest::addColumn<QByteArray>("title");
  QTest::addColumn<QByteArray>("path");
  const char* const rows[][3] = {
      {"byte FF (a real-world MIDI title)", "!1 ABCD\xFF", "/m/a.mid"},
      {"byte 80", "\x80 Intro", "/m/a.mid"},
      {"byte A0", "A\xA0" "B", "/m/a.mid"},
      {"byte FD", "\xFD" "End", "/m/a.mid"},
      {"lone lead byte at the end", "Song\x81", "/m/a.mid"},
      {"lead byte before a space", "\x9F Song", "/m/a.mid"},
      {"ED40, written FA5C when converted", "\xED\x40", "/m/a.mid"},
      {"8790, written 81E0 when converted", "\x87\x90 x", "/m/a.mid"},
      {"EEF9, written 81CA when converted", "\xEE\xF9", "/m/a.mid"},
      {"path with FF and ED40", "Plain", "/m/\xFF\xED\x40.mid"},
  };
  for (const auto& r : rows) QTest::newRow(r[0]) << QByteArray(r[1]) << QByteArray(r[2]);
}

// 修正 with nothing typed leaves the file as it was; moving the volume bar alone changes
// only the volume field. Bytes without a character and characters CP932 writes two ways
// come from titles that the auto add reads out of real MIDI files.
void ListPageTest::untouchedTitleAndPathGoBackByteForByte() {
  QFETCH(QByteArray, title);
  QFETCH(QByteArray, path);
  const std::string line = title.toStdString() + "\t" + path.toStdString();
  Pages p;
  p.home.write("LYRAN.DT0", line + "\t+0\t1\r\n");
  p.Choose(0);
  ListPage* page = p.Page(0);
  p.Click(0, 0);
  page->EditButton->click();
  QCOMPARE(p.ListFile(0), line + "\t+0\t1\r\n");

  p.Click(0, 0);
  page->VolScrollBar->setValue(2);
  page->EditButton->click();
  QCOMPARE(p.ListFile(0), line + "\t+2\t1\r\n");
}

// Two titles picked with Ctrl go to list 1; its page shows them, sorted, when chosen.
void ListPageTest::selectedTitlesMoveToTheOtherPage() {
  Pages p;
  p.home.write("LYRAN.DT0", "A\t/m/a.mid\t+0\t1\r\nB\t/m/b.mid\t+0\t1\r\nC\t/m/c.mid\t+0\t1\r\n");
  p.home.write("list1/LYRAN.DT1", "D\t/m/d.mid\t+0\t1\r\n");
  p.Choose(0);
  p.Click(0, 2);
  p.Click(0, 0, Qt::ControlModifier);
  p.Page(0)->MoveBitBtn->click();
  QCOMPARE(p.Titles(0), QStringList{"B"});
  QCOMPARE(p.ListFile(0), std::string("B\t/m/b.mid\t+0\t1\r\n"));
  p.Choose(1);
  QCOMPARE(p.Titles(1), (QStringList{"A", "C", "D"}));
  // Ageing on list 1's page works on list 1's file only.
  p.home.write("list1/LYRAN.DT1", "!1 E\t/m/e.mid\t+0\t1\r\n");
  p.Choose(0);
  p.Choose(1);
  p.Page(1)->CtrlButton->click();
  QCOMPARE(p.Titles(1), QStringList{"!2 E"});
  QCOMPARE(p.ListFile(0), std::string("B\t/m/b.mid\t+0\t1\r\n"));
}

// TXT閲覧 hands the remembered document on once and waits for the next title click;
// 試聴する hands on the current entry's path.
void ListPageTest::documentButtonsAndAudition() {
  Pages p;
  p.home.write("dir.v2/song.TXT", "t");
  p.home.write("dir.v2/song.DOC", "d");
  const std::string song = p.home.dir() + "dir.v2/song.mid";
  p.home.write("list1/LYRAN.DT1", Sjis("曲\t" + song + "\t+0\t1\r\n"));
  QSignalSpy documents(p.dlg.get(), &TSetUpDlg::documentRequested);
  QSignalSpy auditions(p.dlg.get(), &TSetUpDlg::auditionRequested);
  p.Choose(1);
  ListPage* page = p.Page(1);
  page->MonButton->click();
  QCOMPARE(auditions.count(), 0);   // no current entry yet
  p.Click(1, 0);
  // The document lies at the path up to its first ".", which is in the directory's name.
  QVERIFY(!page->TxtButton->isEnabled());
  QVERIFY(!page->DocButton->isEnabled());
  p.home.write("dir.TXT", "t");
  p.Click(1, 0);
  QVERIFY(page->TxtButton->isEnabled());
  QTest::mouseClick(page->TxtButton, Qt::LeftButton);
  QCOMPARE(documents.count(), 1);
  QCOMPARE(documents.at(0).at(0).value<std::string>(), p.home.dir() + "dir.TXT");
  QVERIFY(!page->TxtButton->isEnabled());
  QTest::mouseClick(page->TxtButton, Qt::LeftButton);
  QCOMPARE(documents.count(), 1);

  page->MonButton->click();
  QCOMPARE(auditions.count(), 1);
  QCOMPARE(auditions.at(0).at(0).value<std::string>(), Sjis(song));
}

void ListPageTest::pathFieldShowsTheNoDropCursorWhilePressed() {
  Pages p;
  QLineEdit* path = p.Page(0)->PathEdit;
  QTest::mousePress(path, Qt::LeftButton);
  QVERIFY(QApplication::overrideCursor());
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
  QTest::mouseRelease(path, Qt::LeftButton);
  QVERIFY(!QApplication::overrideCursor());
}

// The file dialog opens in LST0DIR and lists a lower-case ".mid"; the song comes in
// marked new with the title its file carries.
void ListPageTest::manualAddStartsInTheListDirectoryAndFindsLowerCaseNames() {
  Pages p;
  p.home.write("songs/tune.mid",
               test::OneTrackSong(test::Ev(0, {0xFF, 0x03, 4, 'T', 'u', 'n', 'e'}) + test::EndOfTrack()));
  p.home.write("songs/other.txt", "not a song");
  p.w.st.settings.LST0DIR = p.home.dir() + "songs/";
  p.Choose(0);
  QString shownDirectory, title;
  QStringList listed;
  WhenFileDialogShows([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    shownDirectory = dialog->directory().absolutePath();
    QTimer::singleShot(300, dialog, [&, dialog] {
      auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
      for (int i = 0; view && i < view->model()->rowCount(view->rootIndex()); ++i)
        listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
      // The user types the name and presses Open.
      Find<QLineEdit>(dialog, "fileNameEdit")->setText(QStringLiteral("tune.mid"));
      Find<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Open)->click();
    });
  });
  p.Page(0)->ManButton->click();
  QCOMPARE(title, QStringLiteral("ＭＩＤＩファイルを選択してください"));
  QCOMPARE(shownDirectory, QString::fromStdString(p.home.dir() + "songs"));
  QCOMPARE(listed, QStringList{"tune.mid"});
  QCOMPARE(p.Titles(0), QStringList{"!1 Tune"});
  QCOMPARE(p.ListFile(0), "!1 Tune\t" + p.home.dir() + "songs/tune.mid\t+0\t1\r\n");
}

// Hundreds of files bring up the progress dialog with the count while they are read,
// and the wait cursor goes with it at the end.
void ListPageTest::bigFolderShowsItsProgress() {
  Pages p;
  const int count = 600;
  const std::string song = test::SimpleSong(60, 1);
  for (int i = 0; i < count; ++i) p.home.write("many/s" + std::to_string(i) + ".MID", song);
  p.w.directories.answer = p.home.dir() + "many";
  p.Choose(0);
  QString progressText;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible() && progressText.isEmpty())
        progressText = d->labelText();
  });
  watch.start(1);
  test::MessageBoxAnswerer answers;
  p.Page(0)->AutoButton->click();
  watch.stop();
  QVERIFY2(progressText.endsWith(QStringLiteral(" / %1").arg(count)), qPrintable(progressText));
  QCOMPARE(answers.texts, QStringList{QStringLiteral("ＭＩＤＩデータの自動追加を完了し %1 曲を追加しました").arg(count)});
  QCOMPARE(p.Titles(0).size(), count);
  QVERIFY(!QApplication::overrideCursor());
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w)) QVERIFY(!d->isVisible());
}

void ListPageTest::listFontReachesBothPages() {
  Pages p;
  p.w.st.settings.USEFONT = 1;
  p.w.st.settings.FONTSIZ = 14;
  p.dlg->ApplyListFont();
  // The largest size still fits the page into the dialog's designed size.
  QCOMPARE(p.dlg->List0Page->minimumSizeHint().expandedTo(p.dlg->List0Page->size()), p.dlg->List0Page->size());
  for (int list : {0, 1}) {
    for (QWidget* w : {static_cast<QWidget*>(p.Page(list)->ListListBox), static_cast<QWidget*>(p.Page(list)->NameEdit),
                       static_cast<QWidget*>(p.Page(list)->PathEdit)}) {
      QCOMPARE(w->font().family(), QStringLiteral("IPAMincho"));
      QCOMPARE(w->font().pointSize(), 14);
    }
  }
}

// Nothing selected: every song is measured; at reference level 7 a song 5 dB over the
// median goes down three levels (to 4, 6 dB down), one 5 dB under goes up to level 9,
// the most there is; the failing file is named, the page shows the current entry's new
// offset, and the file changes only in those fields.
void ListPageTest::volumeMeasurementSetsOnlyTheOffsets() {
  Pages p;
  FakeMeters meters;
  meters.lufs = {{"a.mid", -20}, {"b.mid", -25}, {"c.mid", -30}};
  p.dlg->UseLoudnessMeters(meters);
  const std::string d = p.home.dir();
  const std::string before = "A\t" + d + "a.mid\t0\t1\r\nB\t" + d + "b.mid\t+4\t2\r\nC\t" + d + "c.mid\t-1\t0\r\nX\t" +
                             d + "x.mid\t+1\t1\r\n";
  p.home.write("LYRAN.DT0", before);
  p.Choose(0);
  p.Click(0, 0);
  p.Page(0)->ListListBox->clearSelection();   // the entry stays current
  QVERIFY(p.Page(0)->MeasureButton->isEnabled());
  test::MessageBoxAnswerer answers;
  p.Page(0)->MeasureButton->click();
  QCOMPARE(p.ListFile(0), "A\t" + d + "a.mid\t-3\t1\r\nB\t" + d + "b.mid\t+0\t2\r\nC\t" + d + "c.mid\t+2\t0\r\nX\t" +
                              d + "x.mid\t+1\t1\r\n");
  QCOMPARE(p.Page(0)->VolPanel->text(), QStringLiteral("-3"));
  QCOMPARE(p.Page(0)->VolScrollBar->value(), -3);
  QCOMPARE(answers.texts.size(), 1);
  QVERIFY2(answers.texts[0].startsWith(QStringLiteral("次のファイルは音量を測れませんでした（1 件）")), qPrintable(answers.texts[0]));
  QVERIFY(answers.texts[0].contains(QStringLiteral("x.mid")));
}

// Two of four selected, one of them slow: the progress dialog counts "n / 2" and its
// cancel ends the wait; the song measured before it gets its offset (the median of one
// song is itself: +0), the others keep theirs byte for byte.
void ListPageTest::volumeMeasurementOfTheSelectionCancelledMidway() {
  Pages p;
  FakeMeters meters;
  meters.lufs = {{"a.mid", -20}, {"b.mid", -25}, {"c.mid", -30}};
  p.dlg->UseLoudnessMeters(meters);
  const std::string d = p.home.dir();
  p.home.write("LYRAN.DT0", "A\t" + d + "a.mid\t-2\t1\r\nB\t" + d + "b.mid\t0\t1\r\nC\t" + d + "c.mid\t-1\t1\r\nS\t" + d +
                                "slow.mid\t+1\t1\r\n");
  p.Choose(0);
  p.Click(0, 1);
  p.Click(0, 3, Qt::ControlModifier);
  QString seen;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QProgressDialog* dialog = p.Page(0)->WaitDialog().Dialog();
    if (!dialog || !dialog->isVisible()) return;
    if (!seen.isEmpty() || !dialog->labelText().endsWith(QStringLiteral("1 / 2"))) return;
    seen = dialog->labelText();
    if (auto* cancel = dialog->findChild<QPushButton*>()) cancel->click();
  });
  watch.start(5);
  p.Page(0)->MeasureButton->click();
  watch.stop();
  QCOMPARE(seen, QStringLiteral("音量を測っています\n1 / 2"));
  QCOMPARE(p.ListFile(0), "A\t" + d + "a.mid\t-2\t1\r\nB\t" + d + "b.mid\t+0\t1\r\nC\t" + d + "c.mid\t-1\t1\r\nS\t" + d +
                              "slow.mid\t+1\t1\r\n");
  std::sort(meters.asked.begin(), meters.asked.end());
  QCOMPARE(meters.asked, (std::vector<std::string>{"b.mid", "slow.mid"}));
}

// The command line levels a list while the dialog is closed on its page: opened again,
// the page shows the list as the file now is, and 修正 writes back none of the old lines.
void ListPageTest::aListWrittenFromOutsideIsReadAgainWhenTheDialogOpens() {
  Pages p;
  p.home.write("LYRAN.DT0", "A\t/m/a.mid\t0\t1\r\nB\t/m/b.mid\t0\t1\r\n");
  p.Choose(0);
  p.dlg->hide();
  p.home.write("LYRAN.DT0", "A\t/m/a.mid\t-2\t1\r\nB\t/m/b.mid\t+3\t1\r\n");
  p.dlg->ReloadListPageWhenShown();
  p.dlg->SetUpBitBtnClick();
  p.Click(0, 1);
  QCOMPARE(p.Page(0)->VolPanel->text(), QStringLiteral("+3"));
  p.Page(0)->EditButton->click();
  QCOMPARE(p.ListFile(0), std::string("A\t/m/a.mid\t-2\t1\r\nB\t/m/b.mid\t+3\t1\r\n"));
  // Without the notice the page keeps what it read, as it always did.
  p.dlg->hide();
  p.home.write("LYRAN.DT0", "A\t/m/a.mid\t+1\t1\r\nB\t/m/b.mid\t+1\t1\r\n");
  p.dlg->SetUpBitBtnClick();
  p.Click(0, 1);
  QCOMPARE(p.Page(0)->VolPanel->text(), QStringLiteral("+3"));
}

QTEST_MAIN(ListPageTest)
#include "list_page_test.moc"
