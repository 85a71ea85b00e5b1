// The desktop's player controls on a session bus of the test's own (dbus-run-session),
// in front of the real transport on the fake devices: what they tell the desktop
// (titles, whether Next and Back would act, and the changes of both), and what becomes
// of their commands while one of the bar's handlers waits in a modal dialog, in the wait
// for the synth, or in the remote bar's loop. Commands go to the player object, as the
// bus hands them over. Without dbus-run-session the test is skipped (exit code 77).
#include <QDBusConnection>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <unistd.h>
#include <vector>

#include "core/cp932.h"
#include "desktop/mpris_player.h"
#include "desktop/mpris_service.h"
#include "desktop/outside_commands.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/temp_dir.h"
#include "ui/error_guard.h"

namespace lyran {
namespace {

constexpr int kSkip = 77;
const char* const kPrivateBus = "LYRAN95_TEST_PRIVATE_BUS";

struct PlainSongVolume : SongVolume {
  void ApplySongVolume(const std::string&) override {}
  void RestoreReferenceVolume() override {}
};

// The directory chooser as a real modal dialog: whileOpen runs once, the first time it
// is up; closed, it
// answers the folder it was given, or none when rejected.
class DialogChooser : public DirectoryChooser {
 public:
  explicit DialogChooser(AppState& st) : st_(st) {}
  void ChooseDirectory() override {
    ++calls;
    if (whileOpen) QTimer::singleShot(0, &dialog, std::exchange(whileOpen, nullptr));
    QTimer::singleShot(10000, &dialog, [this] { dialog.reject(); });  // a stuck test ends
    st_.DirectoryChoice = dialog.exec() == QDialog::Accepted ? answer : std::string();
  }
  QDialog dialog;
  std::function<void()> whileOpen;
  std::string answer;
  int calls = 0;

 private:
  AppState& st_;
};

// Warnings Qt prints while a test runs (such as a dialog's exec called inside itself).
QStringList& QtWarnings() {
  static QStringList lines;
  return lines;
}
void NoteWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) QtWarnings() << text;
}

// The bar: its buttons run the transport's handlers through the guard, as the program
// wires them; the service clicks them.
struct Bar {
  AppState st;
  test::FakeSequencerDevice device;
  test::FakeVolumeDevice volume;
  test::FakeMainView main;
  test::FakePlayListView view;
  test::FakeMessages messages;
  test::FakeRandom random;
  test::FakeClock clock;
  DialogChooser directories{st};
  test::FakeArtistChooser artists;
  ArtistLists artistLists;
  test::FakeTimer openTimer;
  test::FakeTimer introTimer;
  PlayerContext ctx{st, device, volume, main, view, messages, random, clock,
                    directories, artists, artistLists, openTimer, introTimer};
  test::TempDir home;
  PlainSongVolume songVolume;
  SongStarter starter{ctx, songVolume, ""};
  Transport transport{ctx, starter};
  QWidget window;
  QPushButton play{&window}, pause{&window}, stop{&window}, back{&window}, next{&window}, power{&window};
  OutsideCommands commands;
  std::unique_ptr<MprisService> service;
  MprisPlayer* player = nullptr;
  int stopClicks = 0;
  QStringList opened;

  Bar() {
    st.ProgramDir = st.List0FileDir = st.List1FileDir = home.dir();
    st.settings.SENDRST = 0;
    st.settings.INTLOCK = 0;
    const std::pair<QPushButton*, void (Transport::*)()> handlers[] = {
        {&play, &Transport::PlayBitBtnClick}, {&pause, &Transport::PauseBitBtnClick},
        {&stop, &Transport::StopBitBtnClick}, {&back, &Transport::BackBitBtnClick},
        {&next, &Transport::NextBitBtnClick},
    };
    for (const auto& [button, handler] : handlers) {
      ConnectGuarded(button, &QPushButton::clicked, &window, [this, handler = handler] { (transport.*handler)(); });
    }
    QObject::connect(&stop, &QPushButton::clicked, [this] { ++stopClicks; });
    device.SetNoticeHandler([this] {
      Guarded(&window, [this] { transport.MediaPlayer1Notify(); });
      service->ScheduleRefresh();
    });
    service = std::make_unique<MprisService>(st, transport.Run(), device, main,
                                             MprisControls{&play, &pause, &stop, &back, &next, &power, {}, {}},
                                             nullptr, commands);
    player = service->findChild<MprisPlayer*>();
    QObject::connect(service.get(), &MprisService::playRequested, [this](const QString& path) { opened << path; });
  }

  // List 0 with one song per title, played in this order.
  void List(const std::vector<std::string>& titles) {
    std::string text;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      const std::string file = "song" + std::to_string(i) + ".mid";
      home.write(file, test::Header(0, 1, 96));
      text += Sjis(titles[i]) + "\t" + home.file(file) + "\t+0\t1\r\n";
    }
    home.write("LYRAN.DT0", text);
    st.settings.PLAYMOD = LIST0;
    st.settings.RNDMODE = NOR;
  }
  // A folder of two songs for the directory run, which asks for its folder each time.
  std::string Folder() {
    home.write("easy/a.mid", test::Header(0, 1, 96));
    home.write("easy/b.mid", test::Header(0, 1, 96));
    st.settings.PLAYMOD = EASY;
    st.settings.EASYDIR.clear();
    return home.dir() + "easy/";
  }
  // What the event loop does next: the service's calls, then the device's notices.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      QTest::qWait(5);
      device.DeliverNotices();
    }
    QTest::qWait(5);
  }
  bool CanGoNext() const { return player->property("CanGoNext").toBool(); }
  bool CanGoPrevious() const { return player->property("CanGoPrevious").toBool(); }
  QVariantMap Metadata() const { return player->property("Metadata").toMap(); }
};

QString FromSjis(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }

int Count(const std::vector<std::string>& log, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : log) n += line.rfind(prefix, 0) == 0;
  return n;
}

// What the desktop sends while the folder chooser waits; song: a file it may open.
using Commands = std::function<void(MprisPlayer&, const QString& song)>;

}  // namespace
}  // namespace lyran

Q_DECLARE_METATYPE(lyran::Commands)

namespace lyran {

class MprisServiceTest : public QObject {
  Q_OBJECT

 public slots:
  void PropertiesChanged(const QString&, const QVariantMap& changed, const QStringList&) { changes_ << changed; }

 private slots:
  void init();
  void titlesAndArtistsGoOutWithoutTheirPadding();
  void nextAndBackAreOfferedExactlyWhenTheBarsButtonsAct();
  void aChangeOfWhatNextAndBackWouldDoIsAnnounced();
  void aSongThatEndsBeforeItsNoticeStillPlays();
  void commandsWhileTheFolderChooserWaits_data();
  void commandsWhileTheFolderChooserWaits();
  void commandsWhileTheSynthIsAwaitedAreDropped();
  void aMessageBoxHoldsBackCommandsLikeADialog();
  void commandsThroughTheRemoteBarActAsItsButtons();

 private:
  std::unique_ptr<Bar> Registered();
  QList<QVariantMap> changes_;
};

void MprisServiceTest::init() {
  changes_.clear();
  QtWarnings().clear();
}

std::unique_ptr<Bar> MprisServiceTest::Registered() {
  auto bar = std::make_unique<Bar>();
  if (!bar->service->Register()) qFatal("the service cannot register on the private bus");
  return bar;
}

void MprisServiceTest::titlesAndArtistsGoOutWithoutTheirPadding() {
  auto bar = Registered();
  // Played in title order, the blanks counted.
  bar->List({"Bass      ", "  Alto ", "Drums by Kit　　"});
  const struct {
    const char* title;
    QStringList artist;
  } shown[] = {{"Alto", {}}, {"Bass", {}}, {"Drums by Kit", {"Kit"}}};
  bar->player->Play();
  for (const auto& [title, artist] : shown) {
    bar->Settle();
    QCOMPARE(bar->Metadata().value("xesam:title").toString(), QString::fromUtf8(title));
    QCOMPARE(bar->Metadata().value("xesam:artist").toStringList(), artist);
    bar->player->Next();
  }
}

// Each state is reached by the service's commands; then what the desktop is told is
// checked against what the bar's own Next and Back buttons do there.
void MprisServiceTest::nextAndBackAreOfferedExactlyWhenTheBarsButtonsAct() {
  struct Case {
    const char* state;
    std::vector<void (MprisPlayer::*)()> steps;
    bool next, back;
  };
  const Case cases[] = {
      {"stopped", {}, false, false},
      {"first song playing", {&MprisPlayer::Play}, true, false},
      {"second song playing", {&MprisPlayer::Play, &MprisPlayer::Next}, true, true},
      {"last song playing", {&MprisPlayer::Play, &MprisPlayer::Next, &MprisPlayer::Next}, false, true},
      {"second song paused", {&MprisPlayer::Play, &MprisPlayer::Next, &MprisPlayer::Pause}, false, false},
      {"stopped after a run", {&MprisPlayer::Play, &MprisPlayer::Next, &MprisPlayer::Stop}, false, false},
  };
  for (const Case& c : cases) {
    for (QPushButton Bar::*button : {&Bar::next, &Bar::back}) {
      auto bar = Registered();
      bar->List({"one", "two", "three"});
      for (auto step : c.steps) {
        (bar->player->*step)();
        bar->Settle();
      }
      QVERIFY2(bar->CanGoNext() == c.next, c.state);
      QVERIFY2(bar->CanGoPrevious() == c.back, c.state);
      const std::size_t before = bar->device.log.size();
      (bar.get()->*button).click();
      bar->Settle();
      const bool acted = bar->device.log.size() != before;
      QVERIFY2(acted == (button == &Bar::next ? c.next : c.back), c.state);
    }
  }
}

void MprisServiceTest::aChangeOfWhatNextAndBackWouldDoIsAnnounced() {
  auto bar = Registered();
  QDBusConnection watcher = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
  QVERIFY(watcher.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                          this, SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
  bar->List({"one", "two", "three"});
  bar->player->Play();
  bar->player->Next();
  bar->Settle();
  QTRY_VERIFY(!changes_.isEmpty() && changes_.back().value("CanGoPrevious") == true);
  QVERIFY(bar->CanGoNext());  // all through the change of song
  changes_.clear();
  bar->player->Pause();
  bar->Settle();
  QTRY_VERIFY(!changes_.isEmpty());
  QCOMPARE(changes_.back().value("PlaybackStatus"), QVariant(QStringLiteral("Paused")));
  QCOMPARE(changes_.back().value("CanGoNext"), QVariant(false));
  QCOMPARE(changes_.back().value("CanGoPrevious"), QVariant(false));
  changes_.clear();
  bar->player->Play();
  bar->Settle();
  QTRY_VERIFY(!changes_.isEmpty());
  QCOMPARE(changes_.back().value("CanGoNext"), QVariant(true));
  QCOMPARE(changes_.back().value("CanGoPrevious"), QVariant(true));
  QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
}

// A song ends on the audio thread a moment before its notice reaches the bar: a refresh
// in that moment still shows it playing, so the desktop hears of no stop between songs;
// the run's end is a stop.
void MprisServiceTest::aSongThatEndsBeforeItsNoticeStillPlays() {
  auto bar = Registered();
  QDBusConnection watcher = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("ending watcher"));
  QVERIFY(watcher.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                          this, SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
  bar->List({"one", "two"});
  bar->player->Play();
  bar->Settle();
  QTRY_COMPARE(bar->player->property("PlaybackStatus").toString(), QStringLiteral("Playing"));
  changes_.clear();

  bar->device.FinishPlay();  // the notice waits
  QCOMPARE(bar->device.PendingNotices(), 1);
  bar->service->ScheduleRefresh();
  QTest::qWait(50);
  QCOMPARE(bar->player->property("PlaybackStatus").toString(), QStringLiteral("Playing"));
  QCOMPARE(bar->Metadata().value("xesam:title").toString(), QStringLiteral("one"));
  QVERIFY(bar->CanGoNext());
  bar->device.DeliverNotices();  // the second song
  bar->Settle();
  QTRY_COMPARE(bar->Metadata().value("xesam:title").toString(), QStringLiteral("two"));
  bar->device.FinishAndDeliver();  // the run's end
  bar->Settle();
  QTRY_COMPARE(bar->player->property("PlaybackStatus").toString(), QStringLiteral("Stopped"));
  QTRY_VERIFY(!changes_.isEmpty() && changes_.back().contains("PlaybackStatus"));
  QStringList statuses;
  for (const QVariantMap& change : changes_) {
    if (change.contains("PlaybackStatus")) statuses << change.value("PlaybackStatus").toString();
  }
  QCOMPARE(statuses, QStringList{QStringLiteral("Stopped")});
  QDBusConnection::disconnectFromBus(QStringLiteral("ending watcher"));
}

// Play opens the folder chooser (a directory run without a folder); while it waits, the
// desktop's commands arrive. Afterwards the folder is chosen and the run starts.
void MprisServiceTest::commandsWhileTheFolderChooserWaits_data() {
  QTest::addColumn<Commands>("commands");
  QTest::addColumn<bool>("stoppedAfter");
  QTest::addColumn<bool>("songOpenedAfter");
  QTest::newRow("play, play-pause, pause, next, back: dropped") << Commands([](MprisPlayer& p, const QString&) {
    p.Play();
    p.PlayPause();
    p.Pause();
    p.Next();
    p.Previous();
    p.Play();
  }) << false << false;
  QTest::newRow("stop: done once the chooser has closed")
      << Commands([](MprisPlayer& p, const QString&) {
           p.Stop();
           p.Stop();
         })
      << true << false;
  QTest::newRow("a song to open: played once it has closed")
      << Commands([](MprisPlayer& p, const QString& song) { p.OpenUri(QUrl::fromLocalFile(song).toString()); })
      << false << true;
  QTest::newRow("stop, then a song: the later one")
      << Commands([](MprisPlayer& p, const QString& song) {
           p.Stop();
           p.OpenUri(QUrl::fromLocalFile(song).toString());
           p.Play();
         })
      << false << true;
}

void MprisServiceTest::commandsWhileTheFolderChooserWaits() {
  QFETCH(Commands, commands);
  QFETCH(bool, stoppedAfter);
  QFETCH(bool, songOpenedAfter);
  auto bar = Registered();
  bar->directories.answer = bar->Folder();
  const QString song = QString::fromStdString(bar->home.file("easy/a.mid"));
  qInstallMessageHandler(NoteWarning);
  bool checkedWhileOpen = false;
  bar->directories.whileOpen = [&] {
    commands(*bar->player, song);
    bar->Settle();
    QVERIFY(bar->directories.dialog.isVisible());
    QCOMPARE(bar->directories.calls, 1);
    QCOMPARE(bar->stopClicks, 0);
    QVERIFY(bar->device.log.empty());
    QVERIFY(bar->opened.isEmpty());
    checkedWhileOpen = true;
    bar->directories.dialog.accept();
  };
  bar->player->Play();
  bar->Settle();
  QTest::qWait(250);  // a kept command looks again every tenth of a second
  bar->Settle();
  qInstallMessageHandler(nullptr);
  QVERIFY(checkedWhileOpen);
  QCOMPARE(bar->directories.calls, 1);
  QVERIFY2(QtWarnings().isEmpty(), qPrintable(QtWarnings().join('\n')));
  for (const auto& [text, kind] : bar->main.displays) {
    QVERIFY2(text != Sjis(".. 再生を中止した"), qPrintable(FromSjis(text)));
  }
  QCOMPARE(Count(bar->device.log, "Open "), 1);
  QCOMPARE(bar->device.log.front(), "Open " + bar->directories.answer + "a.mid");
  QCOMPARE(bar->stopClicks, stoppedAfter ? 1 : 0);
  QCOMPARE(bar->device.Mode(), stoppedAfter ? DeviceMode::NotOpen : DeviceMode::Playing);
  QCOMPARE(bar->opened, songOpenedAfter ? QStringList{song} : QStringList());
}

// A handler that waits in a loop of its own (here inside the device's Open): a Play or
// Next that comes meanwhile starts no second run.
void MprisServiceTest::commandsWhileTheSynthIsAwaitedAreDropped() {
  auto bar = Registered();
  bar->List({"one", "two", "three"});
  int waits = 0;
  bar->device.onOpen = [&] {
    if (waits++ > 0) return;
    bar->player->Play();
    bar->player->Next();
    bar->player->PlayPause();
    QTest::qWait(30);
  };
  bar->player->Play();
  bar->Settle();
  QCOMPARE(Count(bar->device.log, "Open "), 1);
  QCOMPARE(bar->transport.Run().SongIndex(), 0);
  QCOMPARE(bar->device.Mode(), DeviceMode::Playing);
}

// A message box of a handler (here the error box of one that failed) holds back the
// desktop's commands as a dialog does.
void MprisServiceTest::aMessageBoxHoldsBackCommandsLikeADialog() {
  auto bar = Registered();
  bar->List({"one", "two", "three"});
  bar->player->Play();
  bar->Settle();
  QPushButton failing(&bar->window);
  ConnectGuarded(&failing, &QPushButton::clicked, &bar->window, [] { throw std::runtime_error("failed"); });
  bool checked = false;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    bar->player->Next();
    bar->player->Stop();
    bar->Settle();
    QCOMPARE(bar->transport.Run().SongIndex(), 0);
    QCOMPARE(bar->stopClicks, 0);
    QCOMPARE(bar->device.Mode(), DeviceMode::Playing);
    checked = true;
    box->accept();
  });
  failing.click();
  QVERIFY(checked);
  QTRY_COMPARE(bar->stopClicks, 1);
  QCOMPARE(bar->transport.Run().SongIndex(), 0);
}

// The remote bar stands in the main window's place and runs a loop of its own: the
// desktop's commands act there, as the strip's own buttons do.
void MprisServiceTest::commandsThroughTheRemoteBarActAsItsButtons() {
  auto bar = Registered();
  bar->List({"one", "two", "three"});
  bar->player->Play();
  bar->Settle();
  QPushButton remote(&bar->window);
  bool acted = false;
  ConnectGuarded(&remote, &QPushButton::clicked, &bar->window, [&] {
    const StandInLoop standIn;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      bar->player->Next();
      bar->Settle();
      acted = bar->transport.Run().SongIndex() == 1 && bar->CanGoPrevious();
      loop.quit();
    });
    loop.exec(QEventLoop::DialogExec);
  });
  remote.click();
  QVERIFY(acted);
}

}  // namespace lyran

// The test runs inside a session bus of its own: without one it starts itself again
// under dbus-run-session.
int main(int argc, char** argv) {
  if (qEnvironmentVariable(lyran::kPrivateBus) != QLatin1String("1")) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()) {
      std::puts("SKIP: needs dbus-run-session");
      return lyran::kSkip;
    }
    ::setenv(lyran::kPrivateBus, "1", 1);
    std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("dbus-run-session", args.data());
    std::perror("dbus-run-session");
    return lyran::kSkip;
  }
  QApplication app(argc, argv);
  if (!QDBusConnection::sessionBus().isConnected()) {
    std::puts("SKIP: dbus-run-session gave no session bus");
    return lyran::kSkip;
  }
  lyran::MprisServiceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "mpris_service_test.moc"
