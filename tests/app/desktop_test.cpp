// The real lyran95 as a desktop program, on its own X server (Xvfb) and its own session
// bus (dbus-run-session): playerctl drives the bar and reads what it plays, songs come in
// from the command line and from later starts, the bar runs as before without a bus,
// and an installed copy keeps its files in ~/.config/lyran95. Without dbus-run-session,
// Xvfb, xdotool or playerctl the whole test is skipped (exit code 77).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "support/midi_file.h"
#include "support/x_server.h"

namespace {

constexpr int kSkip = 77;
// The first song of a run waits for the SoundFont to load, which an ASan build takes its
// time over.
constexpr int kFirstSongMs = 20000;
const char* const kPrivateBus = "LYRAN95_TEST_PRIVATE_BUS";

QString Executable() { return qEnvironmentVariable("LYRAN95_BUILD_DIR") + QStringLiteral("/lyran95"); }

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray Cp932(const char* utf8) {
  QProcess iconv;
  iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "CP932"});
  iconv.write(utf8);
  iconv.closeWriteChannel();
  iconv.waitForFinished();
  return iconv.readAllStandardOutput();
}

// Eight seconds of one flute note repeated: long enough for a pause and a resume.
QByteArray EightSecondSong(int key) {
  return QByteArray::fromStdString(lyran::test::SimpleSong(key, 16, 480, 73));
}

qint64 FileSize(const QString& path) { return QFileInfo(path).size(); }

// The lines a follower printed so far, each repetition of the line before dropped.
QStringList Changes(QProcess& follower) {
  static QStringList lines;
  static QProcess* of = nullptr;
  if (of != &follower) {
    lines.clear();
    of = &follower;
  }
  while (follower.canReadLine()) {
    const QString line = QString::fromUtf8(follower.readLine()).trimmed();
    if (lines.isEmpty() || lines.back() != line) lines.push_back(line);
  }
  return lines;
}

// One directory that only the user may enter, as a runtime directory must be.
struct PrivateDir : QTemporaryDir {
  PrivateDir() {
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
};

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void playerctlDrivesTheBar();
  void songsFromOutsidePlayInSinglePlay();
  void commandsWaitForTheFolderChooser();
  void aTakenSocketPlaceStillHoldsOneCopy();
  void withoutASessionBusTheBarPlaysAsBefore();
  void installedItKeepsTheUsersFilesInTheConfigDirectory();

 private:
  QProcessEnvironment Environment(const QString& home, const QString& wav) const;
  std::unique_ptr<QProcess> Start(const QProcessEnvironment& env, const QStringList& args = {},
                                  const QString& program = Executable(), const QString& cwd = QString());
  QString Run(const QString& program, const QStringList& args, const QProcessEnvironment* env = nullptr);
  QString Ctl(const QStringList& args) { return Run(QStringLiteral("playerctl"), QStringList{"-p", "lyran95"} + args); }
  bool WaitForPlayer();
  int VisibleWindowsOf(const QProcess& p);
  QStringList VisibleWindowsOf(const QProcess& p, const QString& title);
  static void Quit();
  static void EndWith(QProcess& p, int signal);

  lyran::test::XServer xserver_;
  QString display_;
  PrivateDir runtime_;
};

void DesktopTest::initTestCase() {
  QVERIFY(QFile::exists(Executable()));
  QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
  QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
}

void DesktopTest::cleanupTestCase() { xserver_.Stop(); }

QProcessEnvironment DesktopTest::Environment(const QString& home, const QString& wav) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
  env.insert(QStringLiteral("LYRAN95_AUDIO_DRIVER"), QStringLiteral("file"));
  env.insert(QStringLiteral("LYRAN95_SOUNDFONT"), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
  if (!home.isEmpty()) env.insert(QStringLiteral("LYRAN95_HOME"), home);
  else env.remove(QStringLiteral("LYRAN95_HOME"));
  if (!wav.isEmpty()) env.insert(QStringLiteral("LYRAN95_AUDIO_FILE"), wav);
  else env.remove(QStringLiteral("LYRAN95_AUDIO_FILE"));
  env.remove(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"));
  return env;
}

std::unique_ptr<QProcess> DesktopTest::Start(const QProcessEnvironment& env, const QStringList& args,
                                             const QString& program, const QString& cwd) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!cwd.isEmpty()) p->setWorkingDirectory(cwd);
  p->start(program, args);
  p->waitForStarted();
  return p;
}

QString DesktopTest::Run(const QString& program, const QStringList& args, const QProcessEnvironment* env) {
  QProcess p;
  QProcessEnvironment e = env ? *env : QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("DISPLAY"), display_);
  p.setProcessEnvironment(e);
  p.start(program, args);
  p.waitForFinished(5000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool DesktopTest::WaitForPlayer() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000) {
    if (Run(QStringLiteral("playerctl"), {"-l"}).split('\n').contains(QStringLiteral("lyran95"))) return true;
    QTest::qWait(100);
  }
  return false;
}

// The bar and any message box: each is a mapped window titled LYRAN95.
int DesktopTest::VisibleWindowsOf(const QProcess& p) {
  const QString found = Run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid",
                                                        QString::number(p.processId()), "--name", "^LYRAN95$"});
  return found.isEmpty() ? 0 : int(found.split('\n').size());
}

// The mapped windows titled title exactly (xdotool's own pattern does not take every
// Japanese title).
QStringList DesktopTest::VisibleWindowsOf(const QProcess& p, const QString& title) {
  const QString found = Run(QStringLiteral("xdotool"),
                            {"search", "--onlyvisible", "--pid", QString::number(p.processId()), "--name", "."});
  QStringList titled;
  for (const QString& window : found.split('\n', Qt::SkipEmptyParts)) {
    if (Run(QStringLiteral("xdotool"), {"getwindowname", window}) == title) titled << window;
  }
  return titled;
}

void DesktopTest::Quit() {
  QDBusInterface root(QStringLiteral("org.mpris.MediaPlayer2.lyran95"), QStringLiteral("/org/mpris/MediaPlayer2"),
                      QStringLiteral("org.mpris.MediaPlayer2"));
  root.call(QStringLiteral("Quit"));
}

void DesktopTest::EndWith(QProcess& p, int signal) {
  ::kill(static_cast<pid_t>(p.processId()), signal);
  QVERIFY(p.waitForFinished(5000));
  QCOMPARE(p.exitCode(), 0);
}

// Three songs of list 0 in title order; the first title is Japanese and names its
// artist. Every command goes through playerctl; a follower sees each status change as
// it is announced.
void DesktopTest::playerctlDrivesTheBar() {
  QTemporaryDir home;
  const char* titles[] = {"あさの歌 by 山田", "いつもの歌", "うたの終わり"};
  QByteArray list;
  for (int i = 0; i < 3; ++i) {
    const QString song = home.filePath(QStringLiteral("song%1.mid").arg(i + 1));
    WriteFile(song, EightSecondSong(60 + 5 * i));
    list += Cp932(titles[i]) + '\t' + song.toUtf8() + "\t+0\t1\r\n";
  }
  WriteFile(home.filePath("LYRAN.DT0"), list);
  WriteFile(home.filePath("LYRAN95.INI"), "PLAYMOD=0\r\nSENDRST=1\r\nAUTOVOL=1\r\nINTLOCK=0\r\n");
  const QString wav = home.filePath("out.wav");
  auto bar = Start(Environment(home.path(), wav));
  QVERIFY(WaitForPlayer());
  QProcess follower;
  follower.start(QStringLiteral("playerctl"), {"-p", "lyran95", "--follow", "status"});
  QVERIFY(follower.waitForStarted());
  QTRY_COMPARE(Changes(follower), QStringList{"Stopped"});  // the status as it stands

  QCOMPARE(Ctl({"status"}), QStringLiteral("Stopped"));
  QVERIFY(FileSize(wav) <= 44);
  Ctl({"play"});
  QTRY_COMPARE_WITH_TIMEOUT(Ctl({"status"}), QStringLiteral("Playing"), kFirstSongMs);
  QTRY_COMPARE(Ctl({"metadata", "title"}), QString::fromUtf8(titles[0]));
  QCOMPARE(Ctl({"metadata", "artist"}), QStringLiteral("山田"));
  QTRY_COMPARE(Ctl({"metadata", "mpris:length"}), QStringLiteral("8000000"));  // once the reset signal is over
  QTRY_VERIFY(FileSize(wav) > 44 + 44100 * 4);  // a second of sound
  // The reference level 7 of the default INITVOL; a temporary step to the nearest level.
  QCOMPARE(Ctl({"volume"}), QStringLiteral("0.777778"));
  Ctl({"volume", "0.3"});
  QTRY_COMPARE(Ctl({"volume"}), QStringLiteral("0.333333"));

  Ctl({"next"});
  QTRY_COMPARE(Ctl({"metadata", "title"}), QString::fromUtf8(titles[1]));
  QCOMPARE(Ctl({"metadata", "artist"}), QString());
  QCOMPARE(Ctl({"status"}), QStringLiteral("Playing"));
  QCOMPARE(Ctl({"volume"}), QStringLiteral("0.777778"));  // the song's start went back to the reference
  // Each step waits until the song itself plays: in the moment between its reset signal
  // and the song the bar's own buttons do nothing either.
  QTRY_COMPARE(Ctl({"metadata", "mpris:length"}), QStringLiteral("8000000"));
  Ctl({"previous"});
  QTRY_COMPARE(Ctl({"metadata", "title"}), QString::fromUtf8(titles[0]));
  QTRY_COMPARE(Ctl({"metadata", "mpris:length"}), QStringLiteral("8000000"));
  Ctl({"next"});
  QTRY_COMPARE(Ctl({"metadata", "title"}), QString::fromUtf8(titles[1]));
  QTRY_COMPARE(Ctl({"metadata", "mpris:length"}), QStringLiteral("8000000"));

  Ctl({"pause"});
  QTRY_COMPARE(Ctl({"status"}), QStringLiteral("Paused"));
  QCOMPARE(Ctl({"metadata", "title"}), QString::fromUtf8(titles[1]));
  Ctl({"play"});
  QTRY_COMPARE(Ctl({"status"}), QStringLiteral("Playing"));
  QCOMPARE(Ctl({"metadata", "title"}), QString::fromUtf8(titles[1]));
  Ctl({"stop"});
  QTRY_COMPARE(Ctl({"status"}), QStringLiteral("Stopped"));
  QCOMPARE(Ctl({"metadata", "title"}), QString());

  // Each change was announced, in order (a follower may repeat a status it printed).
  const QStringList announced = {"Stopped", "Playing", "Paused", "Playing", "Stopped"};
  QStringList heard;
  QTRY_VERIFY2((heard = Changes(follower)) == announced, qPrintable(heard.join(' ')));
  follower.kill();
  follower.waitForFinished();

  Quit();  // the power button: the bar's place is saved
  QVERIFY(bar->waitForFinished(5000));
  QCOMPARE(bar->exitCode(), 0);
  QVERIFY(QFile::exists(home.filePath("LYRAN95.POS")));
}

// The command line's song plays at once; a second start hands its song (given relative
// to its own directory) to the running bar, and so does the player controls' open; a
// name the program cannot hold in Shift-JIS is refused with an error box, and the song
// plays on.
void DesktopTest::songsFromOutsidePlayInSinglePlay() {
  QTemporaryDir home;
  const QString first = home.filePath(QStringLiteral("最初の歌.mid"));
  WriteFile(first, EightSecondSong(64));
  WriteFile(home.filePath("two.mid"), EightSecondSong(69));
  WriteFile(home.filePath(QStringLiteral("café.mid")), EightSecondSong(72));
  const QProcessEnvironment env = Environment(home.path(), home.filePath("out.wav"));
  auto bar = Start(env, {first});
  QVERIFY(WaitForPlayer());
  QTRY_COMPARE_WITH_TIMEOUT(Ctl({"status"}), QStringLiteral("Playing"), kFirstSongMs);
  QTRY_COMPARE(Ctl({"metadata", "title"}), QStringLiteral("最初の歌.mid"));
  QTRY_VERIFY(FileSize(home.filePath("out.wav")) > 44 + 44100 * 4);

  auto second = Start(env, {"two.mid"}, Executable(), home.path());
  QVERIFY(second->waitForFinished(3000));
  QCOMPARE(second->exitCode(), 0);
  QTRY_COMPARE(Ctl({"metadata", "title"}), QStringLiteral("two.mid"));
  QCOMPARE(Ctl({"status"}), QStringLiteral("Playing"));

  // The desktop's "open" through the player controls.
  Ctl({"open", QUrl::fromLocalFile(first).toString()});
  QTRY_COMPARE(Ctl({"metadata", "title"}), QStringLiteral("最初の歌.mid"));

  QCOMPARE(VisibleWindowsOf(*bar), 1);
  auto refused = Start(env, {home.filePath(QStringLiteral("café.mid"))});
  QVERIFY(refused->waitForFinished(3000));
  QTRY_COMPARE(VisibleWindowsOf(*bar), 2);  // the bar and the error box
  QCOMPARE(Ctl({"metadata", "title"}), QStringLiteral("最初の歌.mid"));
  QCOMPARE(Ctl({"status"}), QStringLiteral("Playing"));
  EndWith(*bar, SIGTERM);
}

// A directory run without a folder asks for one at Play. While the chooser waits, the
// player controls' Play, Next and Stop and a second start's song open no second chooser
// and end nothing; once it is closed, the song handed over last plays.
void DesktopTest::commandsWaitForTheFolderChooser() {
  QTemporaryDir home;
  WriteFile(home.filePath("two.mid"), EightSecondSong(69));
  WriteFile(home.filePath("LYRAN95.INI"), "PLAYMOD=5\r\nSENDRST=0\r\nINTLOCK=0\r\n");
  const QProcessEnvironment env = Environment(home.path(), home.filePath("out.wav"));
  QProcess bar;
  bar.setProcessEnvironment(env);
  bar.start(Executable(), {});
  QVERIFY(bar.waitForStarted());
  QVERIFY(WaitForPlayer());
  const QString chooser = QStringLiteral("ディレクトリの選択");
  Ctl({"play"});
  QTRY_COMPARE_WITH_TIMEOUT(VisibleWindowsOf(bar, chooser).size(), 1, 10000);
  const QString window = VisibleWindowsOf(bar, chooser).front();

  Ctl({"play"});
  Ctl({"next"});
  Ctl({"stop"});
  auto second = Start(env, {"two.mid"}, Executable(), home.path());
  QVERIFY(second->waitForFinished(3000));
  QCOMPARE(second->exitCode(), 0);
  Ctl({"play"});
  QTest::qWait(1000);
  QCOMPARE(VisibleWindowsOf(bar, chooser), QStringList{window});
  QCOMPARE(Ctl({"status"}), QStringLiteral("Stopped"));

  Run(QStringLiteral("xdotool"), {"windowfocus", window, "key", "Escape"});
  QTRY_VERIFY(VisibleWindowsOf(bar, chooser).isEmpty());
  QTRY_COMPARE_WITH_TIMEOUT(Ctl({"metadata", "title"}), QStringLiteral("two.mid"), kFirstSongMs);
  QCOMPARE(Ctl({"status"}), QStringLiteral("Playing"));
  ::kill(static_cast<pid_t>(bar.processId()), SIGTERM);
  QVERIFY(bar.waitForFinished(5000));
  const QString said = QString::fromUtf8(bar.readAllStandardError());
  QVERIFY2(!said.contains(QStringLiteral("Recursive")), qPrintable(said));
}

// A file or a directory at the socket's name in the runtime directory: the first copy
// says once where it listens instead, and a second start still hands it its song.
void DesktopTest::aTakenSocketPlaceStillHoldsOneCopy() {
  for (const bool directory : {false, true}) {
    QTemporaryDir home;
    PrivateDir runtime;
    const QString place = runtime.filePath(QStringLiteral("lyran95-%1.socket").arg(::getuid()));
    if (directory) QVERIFY(QDir().mkdir(place));
    else WriteFile(place, "notes");
    const QString first = home.filePath("one.mid");
    WriteFile(first, EightSecondSong(64));
    WriteFile(home.filePath("two.mid"), EightSecondSong(69));
    QProcessEnvironment env = Environment(home.path(), home.filePath("out.wav"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess bar;
    bar.setProcessEnvironment(env);
    bar.start(Executable(), {first});
    QVERIFY(bar.waitForStarted());
    QVERIFY(WaitForPlayer());
    QTRY_COMPARE_WITH_TIMEOUT(Ctl({"metadata", "title"}), QStringLiteral("one.mid"), kFirstSongMs);

    auto second = Start(env, {home.filePath("two.mid")});
    QVERIFY(second->waitForFinished(3000));
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE(Ctl({"metadata", "title"}), QStringLiteral("two.mid"));
    QCOMPARE(QFileInfo(place).isDir(), directory);
    QCOMPARE(QFileInfo(place).isFile(), !directory);
    ::kill(static_cast<pid_t>(bar.processId()), SIGTERM);
    QVERIFY(bar.waitForFinished(5000));
    const QStringList said = QString::fromUtf8(bar.readAllStandardError()).split('\n').filter(place);
    QVERIFY2(said.size() == 1 && said[0].contains(QStringLiteral("抽象ソケット")), qPrintable(said.join('\n')));
  }
}

void DesktopTest::withoutASessionBusTheBarPlaysAsBefore() {
  QTemporaryDir home;
  const QString song = home.filePath(QStringLiteral("song.mid"));
  WriteFile(song, EightSecondSong(64));
  QProcessEnvironment env = Environment(home.path(), home.filePath("out.wav"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
  auto bar = Start(env, {song});
  QTRY_VERIFY_WITH_TIMEOUT(FileSize(home.filePath("out.wav")) > 44 + 44100 * 4, kFirstSongMs);
  QCOMPARE(VisibleWindowsOf(*bar), 1);  // no error box
  QVERIFY(!Run(QStringLiteral("playerctl"), {"-l"}).split('\n').contains(QStringLiteral("lyran95")));
  EndWith(*bar, SIGTERM);
}

// Installed into a prefix of its own, started with an empty HOME: the program makes
// ~/.config/lyran95 for the user alone and keeps its files there; its menu entry passes
// desktop-file-validate and its icon and reset signals are where the entry and the
// program look for them.
void DesktopTest::installedItKeepsTheUsersFilesInTheConfigDirectory() {
  QTemporaryDir prefix;
  QTemporaryDir home;
  QProcess install;
  install.setProcessChannelMode(QProcess::ForwardedChannels);
  install.start(qEnvironmentVariable("LYRAN95_CMAKE"),
                {"--install", qEnvironmentVariable("LYRAN95_BUILD_DIR"), "--prefix", prefix.path()});
  QVERIFY(install.waitForFinished(60000));
  QCOMPARE(install.exitCode(), 0);
  const QString desktopFile = prefix.filePath("share/applications/lyran95.desktop");
  QProcess validate;
  validate.setProcessChannelMode(QProcess::MergedChannels);
  validate.start(QStringLiteral("desktop-file-validate"), {desktopFile});
  QVERIFY(validate.waitForFinished());
  QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
  QVERIFY(QFile::exists(prefix.filePath("share/icons/hicolor/scalable/apps/lyran95.svg")));
  for (const char* reset : {"LYRAN_GM.MID", "LYRAN_GS.MID", "LYRAN_88.MID"}) {
    QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("share/lyran95/") + reset)));
  }

  QProcessEnvironment env = Environment(QString(), QString());
  env.insert(QStringLiteral("HOME"), home.path());
  env.remove(QStringLiteral("XDG_CONFIG_HOME"));
  const QString installed = prefix.filePath("bin/lyran95");
  const QString config = home.filePath(".config/lyran95");
  auto firstRun = Start(env, {}, installed);
  QVERIFY(WaitForPlayer());
  QCOMPARE(std::filesystem::status(config.toStdString()).permissions() & std::filesystem::perms::all,
           std::filesystem::perms::owner_all);
  Quit();
  QVERIFY(firstRun->waitForFinished(5000));
  QVERIFY(QFile::remove(config + "/LYRAN95.POS"));

  const QString song = home.filePath("songs/tune.mid");
  WriteFile(song, EightSecondSong(64));
  WriteFile(config + "/LYRAN.DT0", Cp932("朝の曲") + '\t' + song.toUtf8() + "\t+0\t1\r\n");
  WriteFile(config + "/LYRAN95.INI", "PLAYMOD=0\r\nSENDRST=1\r\nINTLOCK=0\r\n");
  auto bar = Start(env, {}, installed);
  QVERIFY(WaitForPlayer());
  Ctl({"play"});
  QTRY_COMPARE_WITH_TIMEOUT(Ctl({"metadata", "title"}), QStringLiteral("朝の曲"), kFirstSongMs);
  // The file driver's WAV goes into the program directory by default.
  QTRY_VERIFY(FileSize(config + "/lyran95.wav") > 44 + 44100 * 4);
  Quit();
  QVERIFY(bar->waitForFinished(5000));
  QCOMPARE(bar->exitCode(), 0);
  QVERIFY(QFile::exists(config + "/LYRAN95.POS"));
  QVERIFY(!QFile::exists(prefix.filePath("bin/LYRAN95.POS")));
}

// The test runs inside a session bus of its own: without one it starts itself again
// under dbus-run-session.
int main(int argc, char** argv) {
  if (qEnvironmentVariable(kPrivateBus) != QLatin1String("1")) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()) {
      std::puts("SKIP: needs dbus-run-session");
      return kSkip;
    }
    ::setenv(kPrivateBus, "1", 1);
    std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("dbus-run-session", args.data());
    std::perror("dbus-run-session");
    return kSkip;
  }
  QCoreApplication app(argc, argv);
  for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool", "playerctl", "desktop-file-validate", "iconv"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      std::printf("SKIP: needs %s\n", tool);
      return kSkip;
    }
  }
  if (!QDBusConnection::sessionBus().isConnected()) {
    std::puts("SKIP: dbus-run-session gave no session bus");
    return kSkip;
  }
  DesktopTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_test.moc"
