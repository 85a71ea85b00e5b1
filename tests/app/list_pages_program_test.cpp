// The list pages and the list tools in the real lyran95 on its own X server (Xvfb, no
// window manager), clicked as a user clicks: a folder of real MIDI files added to list 0,
// an entry edited and one moved to list 1, both lists as left after a new start; the
// path check's result window; the intro monitor heard in the WAV. Screenshots of the
// list page and of the result window go to the build directory's screens/.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <memory>

#include "core/cp932.h"
#include "playlist/midi_title.h"
#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/qt_helpers.h"
#include "support/wav_reader.h"
#include "support/x_session.h"
#include "ui/open_dialog.h"
#include "ui/sel_dir_dlg.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_list_page.h"

namespace {

QString BuildDir() { return qEnvironmentVariable("LYRAN95_BUILD_DIR"); }
const QString kSetupTitle = QStringLiteral("ＬＹＲＡＮ９５の設定");
const QPoint kSetUpBitBtn(1 + 256 + 26, 1 + 40 + 9);   // on the compact bar

struct Home {
  Home() {
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  void Write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(Path(name)).path());
    QFile f(Path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray Read(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir;
  QTemporaryDir runtime;
  QString wav = dir.filePath(QStringLiteral("out.wav"));
};

// Where the controls of the setup dialog and of the directory dialog lie, from windows
// laid out in this process with the program's fonts and style, over the same files.
class Layout {
 public:
  explicit Layout(const Home& home) : sel_(w_.st) {
    w_.st.ProgramDir = w_.st.List0FileDir = w_.st.List1FileDir = home.dir.path().toStdString() + "/";
    dlg_.FormCreate();
    dlg_.SetUpBitBtnClick();
    sel_.resize(320, 360);
    sel_.show();
  }
  // The centre of a control on notebook page `page`, in the dialog's client area.
  QPoint Centre(int page, const char* name) {
    dlg_.LyranSet->setCurrentIndex(page);
    QWidget* control = lyran::test::Find(&dlg_, name);
    return control->mapTo(&dlg_, control->rect().center());
  }
  // Just inside the control's left edge: a scroll bar's left arrow.
  QPoint LeftEnd(int page, const char* name) {
    dlg_.LyranSet->setCurrentIndex(page);
    QWidget* control = lyran::test::Find(&dlg_, name);
    return control->mapTo(&dlg_, QPoint(5, control->height() / 2));
  }
  // Just inside its right edge: the right arrow.
  QPoint RightEnd(int page, const char* name) {
    dlg_.LyranSet->setCurrentIndex(page);
    QWidget* control = lyran::test::Find(&dlg_, name);
    return control->mapTo(&dlg_, QPoint(control->width() - 5, control->height() / 2));
  }
  QPoint Tab(int page) {
    QTabBar* bar = dlg_.LyranSet->tabBar();
    return bar->mapTo(&dlg_, bar->tabRect(page).center());
  }
  // A title of list 0's page as the page shows the list file now.
  QPoint Title(int row) {
    dlg_.LyranSet->setCurrentIndex(0);
    dlg_.LyranSet->setCurrentIndex(1);
    QListWidget* box = dlg_.List0Page->ListListBox;
    return box->viewport()->mapTo(&dlg_, box->visualItemRect(box->item(row)).center());
  }
  QPoint SelDirOk() {
    QWidget* ok = lyran::test::Find(&sel_, "OkBitBtn");
    return ok->mapTo(&sel_, ok->rect().center());
  }
  QString SelDirTitle() const { return sel_.windowTitle(); }

 private:
  lyran::test::FakeWorld w_;
  lyran::OpenDialog open_;
  lyran::TSetUpDlg dlg_{w_.st, w_.volume, w_.main, w_.directories, open_};
  lyran::TSelDirDlg sel_;
};

// The file's inode: a save by rename gives the list a new one.
ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList Lines(const QByteArray& text) {
  QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

}  // namespace

class ListPagesProgramTest : public QObject, public lyran::test::XSession {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void folderAddedEditedAndMovedStaysAfterANewStart();
  void pathCheckWindowAndIntroMonitor();
  void untouchedTitlesKeepTheirBytesThroughAnEdit();
  void loudnessMeasuredOnThePageAndRefusedOnTheCommandLineMeanwhile();
  void pageWithTheMeasureButtonAtListFont14();
  void musicGoesOnWhileTheOtherListIsMeasured();

 private:
  // lyran95 --measure-loudness LIST with the home's environment: its exit code and stderr.
  std::pair<int, QString> MeasureLoudness(const Home& home, const QString& list);
  std::unique_ptr<QProcess> Start(const Home& home);
  void AnswerMessageBox(const QProcess& p);
  QString MessageBox(const QProcess& p);
  QString OpenSetup(const QProcess& p);
  void Click(const QPoint& at);
  void Key(const char* key);
  void Screenshot(const QString& name);
  void End(QProcess& p);

  QString bar_;   // the bar of the program that OpenSetup last opened the dialog of
};

void ListPagesProgramTest::initTestCase() {
  if (!HasTools({"Xvfb", "xdotool", "xwininfo"})) QSKIP("needs Xvfb, xdotool and xwininfo");
  QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
}

void ListPagesProgramTest::cleanupTestCase() { xserver_.Stop(); }

QProcessEnvironment ProgramEnvironment(const Home& home, const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("LYRAN95_HOME"), home.dir.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtime.path());
  env.insert(QStringLiteral("LYRAN95_SOUNDFONT"), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
  return env;
}

std::pair<int, QString> ListPagesProgramTest::MeasureLoudness(const Home& home, const QString& list) {
  QProcess p;
  p.setProcessEnvironment(ProgramEnvironment(home, display_));
  p.start(BuildDir() + QStringLiteral("/lyran95"), {QStringLiteral("--measure-loudness"), list});
  if (!p.waitForFinished(120000)) return {-1, QStringLiteral("did not end")};
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

std::unique_ptr<QProcess> ListPagesProgramTest::Start(const Home& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("LYRAN95_HOME"), home.dir.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtime.path());
  env.insert(QStringLiteral("LYRAN95_AUDIO_DRIVER"), QStringLiteral("file"));
  env.insert(QStringLiteral("LYRAN95_AUDIO_FILE"), home.wav);
  env.insert(QStringLiteral("LYRAN95_SOUNDFONT"), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
  env.remove(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"));
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(BuildDir() + QStringLiteral("/lyran95"), {});
  p->waitForStarted();
  return p;
}

// A message box (titled like the bar) once it shows, answered with Return once it has
// the input focus.
void ListPagesProgramTest::AnswerMessageBox(const QProcess& p) {
  QString box;
  QTRY_VERIFY_WITH_TIMEOUT(!(box = MessageBox(p)).isEmpty(), 10000);
  SendKeys(box, {"key", "Return"});
  QTRY_COMPARE_WITH_TIMEOUT(WindowsNamed(p, QStringLiteral("LYRAN95")).size(), 1, 10000);
}

// The window titled like the bar that is not the bar.
QString ListPagesProgramTest::MessageBox(const QProcess& p) {
  for (const QString& id : WindowsNamed(p, QStringLiteral("LYRAN95"))) {
    if (id != bar_) return id;
  }
  return QString();
}

// The setup button on the bar, then the dialog's window. A bar just mapped may not take
// the first click yet, so the click is repeated until the dialog shows.
QString ListPagesProgramTest::OpenSetup(const QProcess& p) {
  const QString bar = WindowNamed(p, QStringLiteral("LYRAN95"));
  if (bar.isEmpty()) return QString();
  bar_ = bar;
  for (int attempt = 0; attempt < 5; ++attempt) {
    Click(Geometry(bar).topLeft() + kSetUpBitBtn);
    for (int i = 0; i < 20; ++i) {
      const QStringList found = WindowsNamed(p, kSetupTitle);
      if (!found.isEmpty()) return found.first();
      QTest::qWait(100);
    }
  }
  return QString();
}

void ListPagesProgramTest::Click(const QPoint& at) {
  Run({"xdotool", "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  QTest::qWait(150);
}

void ListPagesProgramTest::Key(const char* key) {
  Run({"xdotool", "key", QString::fromLatin1(key)});
  QTest::qWait(150);
}

// The whole screen as a PNG, taken by this test program itself on the X server.
void ListPagesProgramTest::Screenshot(const QString& name) {
  QDir().mkpath(BuildDir() + QStringLiteral("/screens"));
  QProcess grab;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  grab.setProcessEnvironment(env);
  grab.start(QCoreApplication::applicationFilePath(), {"--grab", BuildDir() + "/screens/" + name + ".png"});
  QVERIFY(grab.waitForFinished(10000));
  QCOMPARE(grab.exitCode(), 0);
}

void ListPagesProgramTest::End(QProcess& p) {
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  QVERIFY(p.waitForFinished(5000));
  QCOMPARE(p.exitCode(), 0);
}

// 自動追加 over a copy of Debian's Planet Blupi music: every file comes in with the title
// it carries; 修正 renames the first, 移動 takes the second to list 1, and a new start's
// pages show the lists as left, rewriting nothing.
void ListPagesProgramTest::folderAddedEditedAndMovedStaysAfterANewStart() {
  const QDir music(QStringLiteral("/usr/share/planetblupi/music"));
  const QStringList songs = music.entryList({"*.mid"}, QDir::Files, QDir::Name);
  if (songs.isEmpty()) QSKIP("needs planetblupi-music-midi");
  Home home;
  QStringList expected;
  QVERIFY(QDir().mkpath(home.Path("music")));
  for (const QString& song : songs) {
    QVERIFY(QFile::copy(music.filePath(song), home.Path("music/" + song)));
    const std::string path = home.Path("music/" + song).toStdString();
    expected << QString::fromStdString(lyran::Cp932ToUtf8("!1 " + lyran::ReadMidiTitle(path))) + "\t" +
                    QString::fromStdString(path) + "\t0\t1";
  }
  std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
    return lyran::CompareListText(lyran::Sjis(a.toStdString()), lyran::Sjis(b.toStdString())) < 0;
  });
  home.Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=0\r\nSENDRST=0\r\nLST0DIR=" + home.Path("music/").toUtf8() + "\r\n");
  Layout layout(home);

  auto program = Start(home);
  const QString dialog = OpenSetup(*program);
  QVERIFY(!dialog.isEmpty());
  const QPoint at = Geometry(dialog).topLeft();
  Click(at + layout.Tab(1));
  Click(at + layout.Centre(1, "Auto0Button"));
  const QString chooser = WindowNamed(*program, layout.SelDirTitle());
  QVERIFY(!chooser.isEmpty());
  Click(Geometry(chooser).topLeft() + layout.SelDirOk());
  QTRY_COMPARE_WITH_TIMEOUT(Lines(home.Read("LYRAN.DT0")).size(), songs.size(), 10000);
  AnswerMessageBox(*program);   // the completion message
  // Added in the order the folder gives; the page shows them in title order.
  QStringList added = Lines(home.Read("LYRAN.DT0"));
  std::sort(added.begin(), added.end());
  QStringList sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  QCOMPARE(added, sorted);
  Screenshot("list_page_added");

  // Once the completion box is gone the dialog takes the input back and repaints its
  // page; on a slow build (the thread sanitizer's) a click before that can go astray.
  QTest::qWait(1000);
  Click(at + layout.Title(0));
  Click(at + layout.Centre(1, "Name0Edit"));
  SendKeys(dialog, {"type", "--delay", "30", "Edited"});   // the keys go there
  Click(at + layout.Centre(1, "Edit0Button"));
  QTRY_VERIFY_WITH_TIMEOUT(home.Read("LYRAN.DT0").startsWith("Edited\t"), 5000);
  const QString moved = expected[1];
  Click(at + layout.Title(1));
  Click(at + layout.Centre(1, "Move0BitBtn"));
  QTRY_COMPARE_WITH_TIMEOUT(Lines(home.Read("LYRAN.DT1")), QStringList{moved}, 5000);
  QStringList left = expected;
  left[0] = "Edited\t" + left[0].section('\t', 1, 2).replace("\t0", "\t+0") + "\t1";
  left.removeAt(1);
  QCOMPARE(Lines(home.Read("LYRAN.DT0")), left);
  Click(at + layout.Title(0));
  Screenshot("list_page_edited");
  End(*program);

  const QByteArray list0 = home.Read("LYRAN.DT0"), list1 = home.Read("LYRAN.DT1");
  auto again = Start(home);
  const QString next = OpenSetup(*again);
  QVERIFY(!next.isEmpty());
  const QPoint nextAt = Geometry(next).topLeft();
  Click(nextAt + layout.Tab(1));
  Click(nextAt + layout.Tab(2));
  Click(nextAt + layout.Tab(1));
  Click(nextAt + layout.Title(0));
  Screenshot("list_page_restarted");
  End(*again);
  QCOMPARE(home.Read("LYRAN.DT0"), list0);
  QCOMPARE(home.Read("LYRAN.DT1"), list1);
  QVERIFY(!QFile::exists(home.Path("LYRAN95.NG0")) && !QFile::exists(home.Path("LYRAN95.NG1")));
}

// Path on list 0 brings up the result window with the two missing entries; Intro Mon on
// list 1 at 10 seconds plays three segments of ten seconds in title order, then nothing.
void ListPagesProgramTest::pathCheckWindowAndIntroMonitor() {
  Home home;
  struct Song { const char* title; const char* file; int key; };
  const Song songs[] = {{"Cherry", "1.mid", 69}, {"Apple", "2.mid", 57}, {"Banana", "3.mid", 64}};
  QByteArray list1;
  for (const Song& s : songs) {
    std::ofstream(home.Path(s.file).toStdString(), std::ios::binary) << lyran::test::SimpleSong(s.key, 30, 480, 73);
    list1 += QByteArray(s.title) + "\t" + home.Path(s.file).toUtf8() + "\t+0\t1\r\n";
  }
  home.Write("LYRAN.DT1", list1);
  home.Write("LYRAN.DT0", "Gone one\t/nowhere/a.mid\t+0\t1\r\nHere\t" + home.Path("1.mid").toUtf8() +
                              "\t+0\t1\r\nGone two\t/nowhere/b.mid\t+0\t1\r\n");
  home.Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=0\r\nSENDRST=0\r\nRNDMODE=2\r\nCYCMODE=1\r\n");
  Layout layout(home);

  auto program = Start(home);
  const QString dialog = OpenSetup(*program);
  QVERIFY(!dialog.isEmpty());
  const QPoint at = Geometry(dialog).topLeft();
  Click(at + layout.Tab(3));
  Click(at + layout.Centre(3, "Play0RadioButton"));
  Click(at + layout.Centre(3, "CheckBitBtn"));
  const QString bad = WindowNamed(*program, QStringLiteral("ＭＩＤＩファイルが存在しないデータ"));
  QVERIFY(!bad.isEmpty());
  QCOMPARE(Geometry(bad).size(), QSize(400, 132));
  Screenshot("bad_dlg");

  // The bar's left arrow takes the intro length from 30 down to 10 in steps of 5.
  Click(at + layout.Centre(3, "Play1RadioButton"));
  for (int i = 0; i < 4; ++i) Click(at + layout.LeftEnd(3, "IntroScrollBar"));
  Click(at + layout.Centre(3, "IntroBitBtn"));

  // The run plays on by itself; then the WAV stops growing.
  qint64 size = -1;
  int still = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000 && still < 8) {
    QTest::qWait(250);
    const qint64 now = QFileInfo(home.wav).size();
    still = (now == size && now > 100000) ? still + 1 : 0;
    size = now;
  }
  QVERIFY2(still >= 8, "the intro play did not end");
  End(*program);

  const lyran::test::WavData data = lyran::test::ReadWav(home.wav.toStdString());
  QVERIFY(data.valid);
  const std::vector<lyran::test::Segment> loud = lyran::test::LoudSegments(data, 0.003, 1.0);
  QVERIFY(!loud.empty());
  const double begin = loud.front().begin, end = loud.back().end;
  QVERIFY2(end - begin > 29.0 && end - begin < 32.0, qPrintable(QString("sound for %1 s").arg(end - begin)));
  const double keys[] = {220.0, 329.63, 440.0};   // Apple, Banana, Cherry
  for (int i = 0; i < 3; ++i) {
    const lyran::test::Segment part{begin + 10.0 * i + 1.0, begin + 10.0 * i + 9.0};
    const double strongest = lyran::test::StrongestOf(data, part, {220.0, 329.63, 440.0});
    QVERIFY2(std::abs(strongest - keys[i]) < 1.0, qPrintable(QString("segment %1 is not in title order").arg(i + 1)));
  }
}

// Titles as real MIDI files give them (a byte 0xFF, a cut double-byte character) and a
// character CP932 writes two ways: 修正 on each, with nothing typed, writes the list
// again byte for byte; a move of the volume bar alone changes the volume field only.
void ListPagesProgramTest::untouchedTitlesKeepTheirBytesThroughAnEdit() {
  Home home;
  const QByteArray list = "!1 ABCD\xFF\t/m/a.mid\t+0\t1\r\n"
                          "Song\x81\t/m/\xFF.mid\t+0\t1\r\n"
                          "\xED\x40\t/m/c.mid\t+0\t1\r\n";
  home.Write("LYRAN.DT0", list);
  home.Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=0\r\nSENDRST=0\r\n");
  Layout layout(home);

  auto program = Start(home);
  const QString dialog = OpenSetup(*program);
  QVERIFY(!dialog.isEmpty());
  const QPoint at = Geometry(dialog).topLeft();
  Click(at + layout.Tab(1));
  const QString file = home.Path("LYRAN.DT0");
  for (int row = 0; row < 3; ++row) {
    const ino_t before = Inode(file);
    Click(at + layout.Title(row));
    Click(at + layout.Centre(1, "Edit0Button"));
    QTRY_VERIFY_WITH_TIMEOUT(Inode(file) != before, 5000);   // saved
    QCOMPARE(home.Read("LYRAN.DT0"), list);
  }
  const ino_t before = Inode(file);
  Click(at + layout.Title(0));
  Click(at + layout.RightEnd(1, "Vol0ScrollBar"));
  Click(at + layout.Centre(1, "Edit0Button"));
  QTRY_VERIFY_WITH_TIMEOUT(Inode(file) != before, 5000);
  QCOMPARE(home.Read("LYRAN.DT0"), QByteArray(list).replace("a.mid\t+0", "a.mid\t+1"));
  Click(at + layout.Title(1));
  Screenshot("list_page_odd_bytes");
  End(*program);
}

// 音量測定 with nothing selected levels the whole list while the bar runs; meanwhile the
// command line refuses the list the open setup dialog edits. Once the dialog is closed,
// and with no copy running, the command line goes ahead and comes to the same offsets.
void ListPagesProgramTest::loudnessMeasuredOnThePageAndRefusedOnTheCommandLineMeanwhile() {
  Home home;
  QByteArray list;
  const int velocities[] = {127, 80, 50};
  for (int i = 0; i < 3; ++i) {
    std::string events = lyran::test::Ev(0, {0xC0, 0});
    for (int n = 0; n < 16; ++n)
      events += lyran::test::Ev(0, {0x90, 60 + n % 5, velocities[i]}) + lyran::test::Ev(240, {0x80, 60 + n % 5, 0});
    const QString file = home.Path(QStringLiteral("v%1.mid").arg(velocities[i]));
    std::ofstream(file.toStdString(), std::ios::binary) << lyran::test::OneTrackSong(events + lyran::test::EndOfTrack());
    list += QByteArray("Song ") + char('A' + i) + "\t" + file.toUtf8() + "\t0\t1\r\n";
  }
  home.Write("LYRAN.DT0", list);
  home.Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=0\r\nSENDRST=0\r\n");
  Layout layout(home);

  auto program = Start(home);
  const QString dialog = OpenSetup(*program);
  QVERIFY(!dialog.isEmpty());
  const QPoint at = Geometry(dialog).topLeft();
  Click(at + layout.Tab(1));
  const auto [refused, why] = MeasureLoudness(home, home.Path("LYRAN.DT0"));
  QCOMPARE(refused, 1);
  QVERIFY2(why.contains(QStringLiteral("編集中")), qPrintable(why));
  QCOMPARE(home.Read("LYRAN.DT0"), list);

  Click(at + layout.Centre(1, "Measure0Button"));
  QTRY_VERIFY_WITH_TIMEOUT(home.Read("LYRAN.DT0") != list, 30000);
  const QStringList measured = Lines(home.Read("LYRAN.DT0"));
  QCOMPARE(measured.size(), 3);
  // At the default reference level 7 the loud song goes down, the quiet one up.
  QVERIFY2(measured[0].section('\t', 2, 2).startsWith('-'), qPrintable(measured[0]));
  QCOMPARE(measured[1].section('\t', 2, 2), QStringLiteral("+0"));
  QVERIFY2(measured[2].section('\t', 2, 2).startsWith('+') && measured[2].section('\t', 2, 2) != "+0",
           qPrintable(measured[2]));
  for (int i = 0; i < 3; ++i) QCOMPARE(measured[i].section('\t', 0, 1), Lines(list)[i].section('\t', 0, 1));
  Screenshot("list_page_measured");

  // With the dialog closed the running copy lets the command line write.
  const QByteArray byPage = home.Read("LYRAN.DT0");
  home.Write("LYRAN.DT0", list);
  Click(at + layout.Centre(1, "CloseBitBtn"));
  QTRY_VERIFY_WITH_TIMEOUT(WindowsNamed(*program, kSetupTitle).isEmpty(), 5000);
  const auto [status, said] = MeasureLoudness(home, home.Path("LYRAN.DT0"));
  QCOMPARE(status, 0);
  QVERIFY2(said.contains(QStringLiteral("3 / 3")), qPrintable(said));
  QCOMPARE(home.Read("LYRAN.DT0"), byPage);
  End(*program);

  // And with no copy running.
  home.Write("LYRAN.DT0", list);
  QCOMPARE(MeasureLoudness(home, home.Path("LYRAN.DT0")).first, 0);
  QCOMPARE(home.Read("LYRAN.DT0"), byPage);
}

// The largest list font still leaves the page at its designed size, the measure button
// beside the volume bar.
void ListPagesProgramTest::pageWithTheMeasureButtonAtListFont14() {
  Home home;
  home.Write("LYRAN.DT0", "!1 A song with a long title to fill the row\t/m/a.mid\t+0\t1\r\n");
  home.Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=0\r\nSENDRST=0\r\nUSEFONT=1\r\nFONTSIZ=14\r\n");
  Layout layout(home);
  auto program = Start(home);
  const QString dialog = OpenSetup(*program);
  QVERIFY(!dialog.isEmpty());
  Click(Geometry(dialog).topLeft() + layout.Tab(1));
  QCOMPARE(Geometry(dialog).size(), QSize(473, 429));
  Screenshot("list_page_font14");
  End(*program);
}

// List 0 plays from the auto start, three four-second tones one after another, while
// 音量測定 levels list 1 (four long songs): the sound goes on in real time meanwhile,
// each tone whole, the next song starting as the last ends.
void ListPagesProgramTest::musicGoesOnWhileTheOtherListIsMeasured() {
  const QString real = QStringLiteral("/usr/share/planetblupi/music/music006.mid");
  if (!QFile::exists(real)) QSKIP("needs planetblupi-music-midi");
  Home home;
  const int keys[3] = {57, 61, 64};
  QByteArray list0, list1;
  for (int i = 0; i < 3; ++i) {
    const QString song = home.Path(QStringLiteral("tone%1.mid").arg(i));
    std::ofstream(song.toStdString(), std::ios::binary) << lyran::test::SimpleSong(keys[i], 8, 480, 73);
    list0 += "Tone " + QByteArray::number(i) + "\t" + song.toUtf8() + "\t+0\t1\r\n";
  }
  for (int i = 0; i < 4; ++i) {
    const QString song = home.Path(QStringLiteral("list1/long%1.mid").arg(i));
    QDir().mkpath(home.Path("list1"));
    QVERIFY(QFile::copy(real, song));
    list1 += "Long " + QByteArray::number(i) + "\t" + song.toUtf8() + "\t0\t1\r\n";
  }
  home.Write("LYRAN.DT0", list0);
  home.Write("LYRAN.DT1", list1);
  home.Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=1\r\nCYCMODE=0\r\nSENDRST=1\r\n");
  Layout layout(home);

  auto program = Start(home);
  const QString dialog = OpenSetup(*program);
  QVERIFY(!dialog.isEmpty());
  const QPoint at = Geometry(dialog).topLeft();
  Click(at + layout.Tab(2));
  // The first tone plays (the auto start comes four seconds after the start).
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home.wav).size() > 44 + 176400 / 2, 15000);
  Click(at + layout.Centre(2, "Measure1Button"));
  QElapsedTimer measuring;
  measuring.start();
  const qint64 soundAtClick = QFileInfo(home.wav).size();
  QTRY_VERIFY_WITH_TIMEOUT(home.Read("LYRAN.DT1") != list1, 60000);
  const double seconds = measuring.elapsed() / 1000.0;
  const double played = double(QFileInfo(home.wav).size() - soundAtClick) / 176400;
  QVERIFY2(seconds > 1.0, qPrintable(QString::number(seconds)));
  QTest::qWait(15000 - int(measuring.elapsed()) > 0 ? 15000 - int(measuring.elapsed()) : 0);
  End(*program);

  const lyran::test::WavData sound = lyran::test::ReadWav(home.wav.toStdString());
  QVERIFY(sound.valid);
  auto frequency = [](int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); };
  const std::vector<lyran::test::PitchRun> runs =
      lyran::test::PitchRuns(sound, {frequency(keys[0]), frequency(keys[1]), frequency(keys[2])}, 0.003);
  QCOMPARE(runs.size(), std::size_t(3));
  // The output went on in real time all through the measurement, or up to the list's end
  // where the measurement outlasts the twelve seconds of tones (two cores measure slowly).
  const double musicLeft = runs[2].span.end - double(soundAtClick - 44) / 176400;
  QVERIFY2(played > std::min(seconds, musicLeft) - 0.6,
           qPrintable(QString("%1 s of sound in %2 s, %3 s of the list left").arg(played).arg(seconds).arg(musicLeft)));
  // A tone began while the measurement ran: the song's end was handled meanwhile.
  const double clickAt = double(soundAtClick - 44) / 176400;
  qInfo("measured from %.2f s of sound for %.2f s; tones begin at %.2f, %.2f, %.2f s", clickAt, played,
        runs[0].span.begin, runs[1].span.begin, runs[2].span.begin);
  bool began = false;
  for (const auto& run : runs) began = began || (run.span.begin > clickAt && run.span.begin < clickAt + played);
  QVERIFY2(began, qPrintable(QString("measured from %1 s for %2 s; tones at %3, %4, %5 s")
                                 .arg(clickAt).arg(played).arg(runs[0].span.begin).arg(runs[1].span.begin)
                                 .arg(runs[2].span.begin)));
  for (std::size_t i = 0; i < 3; ++i) {
    QCOMPARE(runs[i].frequency, frequency(keys[i]));
    const double length = runs[i].span.end - runs[i].span.begin;
    QVERIFY2(length > 3.8 && length < 4.3, qPrintable(QString("tone %1 lasts %2 s").arg(i).arg(length)));
    if (i > 0) QVERIFY2(runs[i].span.begin - runs[i - 1].span.end < 0.15, qPrintable(QString("gap before tone %1").arg(i)));
  }
}

int main(int argc, char** argv) {
  // The screenshot helper: the same program, run on the test's X server.
  if (argc == 3 && std::strcmp(argv[1], "--grab") == 0) {
    QApplication app(argc, argv);
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
  }
  QApplication app(argc, argv);
  ListPagesProgramTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "list_pages_program_test.moc"
