// The end-to-end run through a real sound server, as desktop users hear it: a private
// PulseAudio with a null sink, started here, the program playing into it with no audio
// driver named (a server answers, so its own protocol is taken) while the machine is
// kept busy, the sink's monitor recorded with parec. The recording must show the same
// pitch runs, in order, at the same levels as the same run into a WAV file beside it;
// the program's one stream stays open across the songs and their reset signals, shows
// in the mixer as the program's music, and closes when the run ends; nothing is written
// on stderr. Skipped, and reported so, when no server can be started here. With the
// server stopped (SIGSTOP), the bar on its own X server still answers at once, and the
// program still ends at once.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "app/tone_run.h"
#include "platform/device_config.h"
#include "platform/fluid_sequencer.h"
#include "support/x_session.h"

namespace {

// Keeps a quarter of the cores busy at normal priority until destroyed, on top of whatever else
// runs (ctest runs the other tests beside this one). With every core spinning, PulseAudio's
// own client thread, which FluidSynth's driver writes through, now and then misses its
// turn, for FluidSynth's command-line player as for this program.
class Load {
 public:
  Load() {
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency() / 4); ++i) {
      threads_.emplace_back([this] {
        volatile double x = 1;
        while (!stop_) x = x * 1.0000001 + 1e-9;
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

class PulseEndToEndTest : public QObject, public lyran::test::XSession {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void playsThroughARealSoundServer();
  void theRunGoesOnWhileTheServerIsAway();
  void theBarAnswersWhileTheServerStandsStill_data();
  void theBarAnswersWhileTheServerStandsStill();
  void alsaThroughTheServerPlaysQuietly();
  void aPlayWhileTheServerStandsStillGivesUpInTime();

 private:
  // The server stands still, or goes on.
  void Halt(bool stop) { ::kill(static_cast<pid_t>(pulse_.processId()), stop ? SIGSTOP : SIGCONT); }
  // The bar's button at `at` (in the window) clicked; the milliseconds until both regions
  // of the window have changed on the screen, or -1.
  qint64 PressAndWatch(const QString& window, QPoint at, QRect first, QRect second);
  void StartMonitor(const QString& file);
  // The private server on its socket; empty when it came up, else why not.
  QString StartServer();
  QString Pactl(const QStringList& args);
  std::set<QString> SinkInputs();

  QTemporaryDir server_;
  QProcessEnvironment env_;
  QProcess pulse_;
  QProcess parec_;
};

void PulseEndToEndTest::init() {
  QVERIFY(server_.isValid());
  env_ = QProcessEnvironment::systemEnvironment();
  env_.insert("XDG_RUNTIME_DIR", server_.path());
  env_.insert("HOME", server_.path());  // the server's cookie, and nothing in the user's home
  env_.insert("PULSE_SERVER", "unix:" + server_.filePath("pulse/native"));
  const QString why = StartServer();
  if (!why.isEmpty()) QSKIP(qPrintable(why));
}

QString PulseEndToEndTest::StartServer() {
  pulse_.setProcessEnvironment(env_);
  pulse_.setStandardOutputFile(server_.filePath("pulseaudio.log"));
  pulse_.setStandardErrorFile(server_.filePath("pulseaudio.log"));
  pulse_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--load=module-null-sink sink_name=null",
                              "--load=module-native-protocol-unix"});
  if (!pulse_.waitForStarted(5000)) return "pulseaudio cannot be started on this machine";
  QElapsedTimer clock;
  clock.start();
  while (!Pactl({"info"}).contains("Default Sink: null") && clock.elapsed() < 10000) {
    if (pulse_.state() != QProcess::Running) break;
    QTest::qWait(100);
  }
  if (!Pactl({"info"}).contains("Default Sink: null")) {
    QFile log(server_.filePath("pulseaudio.log"));
    log.open(QIODevice::ReadOnly);
    return "the private PulseAudio server did not come up: " + QString::fromUtf8(log.readAll()).right(400);
  }
  return {};
}

void PulseEndToEndTest::cleanup() {
  if (pulse_.state() != QProcess::NotRunning) Halt(false);
  xserver_.Stop();
  for (QProcess* p : {&parec_, &pulse_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) p->kill();
    p->waitForFinished(2000);
  }
}

QString PulseEndToEndTest::Pactl(const QStringList& args) {
  QProcess pactl;
  pactl.setProcessEnvironment(env_);
  pactl.start("pactl", args);
  if (!pactl.waitForFinished(5000)) {
    pactl.kill();
    pactl.waitForFinished();
    return {};
  }
  return QString::fromUtf8(pactl.readAllStandardOutput());
}

// The playback streams the server has now, by index.
std::set<QString> PulseEndToEndTest::SinkInputs() {
  std::set<QString> indices;
  for (const QString& line : Pactl({"list", "short", "sink-inputs"}).split('\n', Qt::SkipEmptyParts)) {
    indices.insert(line.section('\t', 0, 0));
  }
  return indices;
}

void PulseEndToEndTest::playsThroughARealSoundServer() {
  const QString raw = server_.filePath("monitor.raw");
  parec_.setProcessEnvironment(env_);
  parec_.setStandardOutputFile(raw);
  parec_.start("parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "--device=null.monitor"});
  QVERIFY(parec_.waitForStarted());

  lyran::test::ToneRun heard, written;
  QProcessEnvironment pulse = env_;
  pulse.remove("LYRAN95_AUDIO_DRIVER");
  pulse.remove("PULSE_PROP_OVERRIDE");
  heard.CaptureErrors();
  QProcessEnvironment file;
  file.insert("LYRAN95_AUDIO_DRIVER", "file");
  file.insert("LYRAN95_AUDIO_FILE", written.Path("out.wav"));
  std::set<QString> streams;
  QString properties;  // of the program's stream, as the mixer reads them
  bool closed = false;
  {
    Load busy;
    QVERIFY(heard.Start(pulse));
    QVERIFY(written.Start(file));
    // The auto start comes after 4 s; the run takes about 6 s more. Its stream appears,
    // and is gone again once the run has ended.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 40000 && !closed) {
      QTest::qWait(200);
      const std::set<QString> now = SinkInputs();
      streams.insert(now.begin(), now.end());
      if (!now.empty() && properties.isEmpty()) properties = Pactl({"list", "sink-inputs"});
      closed = !streams.empty() && now.empty();
    }
  }
  QVERIFY2(closed, "the program's output did not close after the run");
  QVERIFY2(streams.size() == 1, qPrintable(QString("%1 streams for one run").arg(streams.size())));
  for (const char* property :
       {"application.name = \"LYRAN95\"", "application.icon_name = \"lyran95\"", "media.role = \"music\""}) {
    QVERIFY2(properties.contains(property), qPrintable(QString(property) + " not in:\n" + properties));
  }
  QVERIFY(heard.Running());
  QVERIFY(heard.End());
  // The offscreen platform of the test says what it cannot do; nothing else is written.
  QStringList errors = heard.Errors().split('\n', Qt::SkipEmptyParts);
  errors.removeIf([](const QString& line) { return line.startsWith("This plugin does not support"); });
  QVERIFY2(errors.isEmpty(), qPrintable("on stderr: " + errors.join('\n')));
  QVERIFY(written.End());
  parec_.terminate();
  QVERIFY(parec_.waitForFinished(5000));

  std::vector<lyran::test::PitchRun> fromServer, fromFile;
  // The silence between songs is the benchmark's to measure: on a loaded machine a song
  // change waits for the UI thread, which may come a period or two late.
  const QString serverWrong =
      lyran::test::CheckToneRuns(lyran::test::ReadRawStereo(raw.toStdString(), 44100), fromServer, 0.6);
  QVERIFY2(serverWrong.isEmpty(), qPrintable("through the server: " + serverWrong));
  const QString fileWrong = lyran::test::CheckToneRuns(lyran::test::ReadWav(written.Path("out.wav").toStdString()), fromFile);
  QVERIFY2(fileWrong.isEmpty(), qPrintable("into the WAV file: " + fileWrong));
  for (std::size_t i = 0; i < fromServer.size(); ++i) {
    const double db = 20 * std::log10(fromServer[i].rms / fromFile[i].rms);
    QVERIFY2(std::abs(db) < 1.0, qPrintable(QString("song %1 is %2 dB off the WAV file's level").arg(i + 1).arg(db)));
  }
}

// The server is killed during the first song and started again on the same socket 3 s
// later: the run went on meanwhile (the list ends at its time), the last song is heard
// through the new server, and the program's stream comes back by itself, named as before.
void PulseEndToEndTest::theRunGoesOnWhileTheServerIsAway() {
  lyran::test::ToneRun run;
  QProcessEnvironment pulse = env_;
  pulse.remove("LYRAN95_AUDIO_DRIVER");
  pulse.remove("PULSE_PROP_OVERRIDE");
  run.CaptureErrors();
  QVERIFY(run.Start(pulse));
  QElapsedTimer clock;
  clock.start();
  while (SinkInputs().empty() && clock.elapsed() < 20000) QTest::qWait(50);
  QVERIFY2(!SinkInputs().empty(), "the run did not start");
  const qint64 firstSong = clock.elapsed();
  QTest::qWait(500);
  pulse_.kill();
  QVERIFY(pulse_.waitForFinished(5000));
  QTest::qWait(3000);
  const QString why = StartServer();
  QVERIFY2(why.isEmpty(), qPrintable(why));
  const QString raw = server_.filePath("after.raw");
  parec_.setProcessEnvironment(env_);
  parec_.setStandardOutputFile(raw);
  parec_.start("parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "--device=null.monitor"});
  QVERIFY(parec_.waitForStarted());

  // Back within two seconds of the server's return, through a stream named as before.
  QString properties;
  while (properties.isEmpty() && clock.elapsed() < firstSong + 3500 + 2000 + 500) {
    QTest::qWait(50);
    if (!SinkInputs().empty()) properties = Pactl({"list", "sink-inputs"});
  }
  QVERIFY2(properties.contains("application.name = \"LYRAN95\""), qPrintable("no stream came back: " + properties));
  // The three songs take about 6 s from the first: the list ends then, though the
  // server was away for half of it.
  bool closed = false;
  while (!closed && clock.elapsed() < firstSong + 9000) {
    QTest::qWait(100);
    closed = SinkInputs().empty();
  }
  QVERIFY2(closed, qPrintable(QString("the run had not ended %1 ms after it began").arg(clock.elapsed() - firstSong)));
  QVERIFY(run.Running());
  QVERIFY(run.End());
  parec_.terminate();
  QVERIFY(parec_.waitForFinished(5000));
  const std::vector<lyran::test::PitchRun> heard = lyran::test::PitchRuns(
      lyran::test::ReadRawStereo(raw.toStdString(), 44100),
      {lyran::test::ToneFrequency(lyran::test::kToneKeys[0]), lyran::test::ToneFrequency(lyran::test::kToneKeys[1]),
       lyran::test::ToneFrequency(lyran::test::kToneKeys[2])},
      0.003);
  QVERIFY2(!heard.empty(), "nothing was heard through the new server");
  QCOMPARE(heard.back().frequency, lyran::test::ToneFrequency(lyran::test::kToneKeys[2]));
  // One line when the output was lost, one when it was back.
  const QString errors = run.Errors();
  QCOMPARE(errors.count("音声の出力が途切れました"), 1);
  QCOMPARE(errors.count("音声の出力が戻りました"), 1);
}

// FluidSynth's ALSA driver, through ALSA's PulseAudio plug-in to the server, as the
// desktop's output where the program's own client cannot connect: the run plays to its
// end and nothing is written on stderr at any Play.
void PulseEndToEndTest::alsaThroughTheServerPlaysQuietly() {
  lyran::test::ToneRun run;
  QProcessEnvironment alsa = env_;
  alsa.insert("LYRAN95_AUDIO_DRIVER", "alsa");
  alsa.remove("PULSE_PROP_OVERRIDE");
  run.CaptureErrors();
  QVERIFY(run.Start(alsa));
  bool seen = false, closed = false;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 40000 && !closed) {
    QTest::qWait(200);
    const bool now = !SinkInputs().empty();
    closed = seen && !now;
    seen = seen || now;
  }
  QVERIFY2(closed, "the run through ALSA did not start and end");
  QVERIFY(run.End());
  QStringList errors = run.Errors().split('\n', Qt::SkipEmptyParts);
  errors.removeIf([](const QString& line) { return line.startsWith("This plugin does not support"); });
  QVERIFY2(errors.isEmpty(), qPrintable("on stderr: " + errors.join('\n')));
}

// The device in this process, its output opened while the server stands still: the
// program's own client, then ALSA through the server, each gives up within its time
// limit, and Play says which outputs could not be opened, as when there is no server.
void PulseEndToEndTest::aPlayWhileTheServerStandsStillGivesUpInTime() {
  const QStringList names = {"PULSE_SERVER", "XDG_RUNTIME_DIR", "HOME"};
  QMap<QString, QByteArray> before;
  for (const QString& name : names) {
    before[name] = qgetenv(qPrintable(name));
    qputenv(qPrintable(name), env_.value(name).toUtf8());
  }
  lyran::test::ToneRun files;  // only its song files
  lyran::DeviceConfig config;
  config.soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  QString error;
  qint64 took = -1;
  {
    lyran::FluidSequencer device(config, [](std::function<void()> fn) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    });
    device.SetFileName(files.Path("song1.mid").toStdString());
    device.Open();
    Halt(true);
    QElapsedTimer clock;
    clock.start();
    try {
      device.Play();
    } catch (const lyran::DeviceError& e) {
      error = QString::fromUtf8(e.what());
    }
    took = clock.elapsed();
    device.Close();
  }
  Halt(false);
  for (const QString& name : names) qputenv(qPrintable(name), before[name]);
  qInfo("Play gave up after %lld ms", static_cast<long long>(took));
  QVERIFY2(error.contains("「pulseaudio」も「alsa」も開けませんでした"), qPrintable("Play said: " + error));
  QVERIFY2(took <= 4000, qPrintable(QString("Play took %1 ms to give up").arg(took)));
}

void PulseEndToEndTest::StartMonitor(const QString& file) {
  parec_.setProcessEnvironment(env_);
  parec_.setStandardOutputFile(file);
  parec_.start("parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "--device=null.monitor"});
  QVERIFY(parec_.waitForStarted());
}

qint64 PulseEndToEndTest::PressAndWatch(const QString& window, QPoint at, QRect first, QRect second) {
  QProcess watch;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  env.insert("QT_QPA_PLATFORM", "xcb");
  watch.setProcessEnvironment(env);
  auto rect = [](QRect r) { return QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
  watch.start(QCoreApplication::applicationFilePath(),
              {"--press-and-watch", window, QString("%1,%2").arg(at.x()).arg(at.y()), rect(first), rect(second)});
  if (!watch.waitForFinished(20000)) return -1;
  bool ok = false;
  const qint64 ms = QString::fromLatin1(watch.readAllStandardOutput()).trimmed().toLongLong(&ok);
  return ok ? ms : -1;
}

// Through the program's own client, and through FluidSynth's ALSA driver and ALSA's
// PulseAudio plug-in, whose writer the stopped server holds in its write.
void PulseEndToEndTest::theBarAnswersWhileTheServerStandsStill_data() {
  QTest::addColumn<QString>("driver");
  QTest::addColumn<QString>("streamName");
  QTest::newRow("own client") << QString() << QString("Song 1");
  QTest::newRow("alsa") << QString("alsa") << QString("ALSA Playback");
}

// The server stops (SIGSTOP) while a song plays: the bar's Stop answers on the screen
// within 100 ms, and so does a Play after the output has closed; once the server goes
// on, the song is heard through it without another press. Stopped once
// more, the program still ends within a second of being told to. The stream carries the
// program's name, icon and role, and through the program's own client the song's title
// as the bar shows it.
void PulseEndToEndTest::theBarAnswersWhileTheServerStandsStill() {
  QFETCH(QString, driver);
  QFETCH(QString, streamName);
  if (!HasTools({"Xvfb", "xdotool", "xwininfo", "xdpyinfo"})) QSKIP("needs Xvfb, xdotool, xwininfo and xdpyinfo");
  QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
  lyran::test::ToneRun run;
  QProcessEnvironment extra = env_;
  extra.remove("LYRAN95_AUDIO_DRIVER");
  if (!driver.isEmpty()) extra.insert("LYRAN95_AUDIO_DRIVER", driver);
  extra.remove("PULSE_PROP_OVERRIDE");
  extra.insert("DISPLAY", display_);
  extra.insert("QT_QPA_PLATFORM", "xcb");
  QVERIFY(run.Start(extra));
  const QString window = WindowOf(run.Process());
  QVERIFY(!window.isEmpty());

  QString properties;
  QElapsedTimer clock;
  clock.start();
  const QString title = "media.name = \"" + streamName + "\"";
  while (!properties.contains(title) && clock.elapsed() < 20000) {
    QTest::qWait(50);
    properties = Pactl({"list", "sink-inputs"});
  }
  for (const QString& property : {title, QString("application.name = \"LYRAN95\""),
                                  QString("application.icon_name = \"lyran95\""), QString("media.role = \"music\"")}) {
    QVERIFY2(properties.contains(property), qPrintable(property + " not in:\n" + properties));
  }

  // The bar's display and its Play button, and the Stop and Play buttons' middles.
  const QRect display(89, 17, 185, 18), play(99, 41, 75, 19);
  const QPoint stopAt(211 + 20, 41 + 9), playAt(99 + 37, 41 + 9);
  // Stop, pressed once the output has been found lost and been tried again (after 2 s
  // and 3 s); Play, once the stopped output has been let go, which opens nothing then.
  Halt(true);
  QTest::qWait(3500);
  const qint64 stopped = PressAndWatch(window, stopAt, display, play);
  QTest::qWait(800);
  const qint64 played = PressAndWatch(window, playAt, display, play);
  QTest::qWait(700);
  Halt(false);
  qInfo("Stop answered on the screen after %lld ms, Play after %lld ms", static_cast<long long>(stopped),
        static_cast<long long>(played));
  QVERIFY2(stopped >= 0, "the bar's display and Play button did not change after Stop");
  QVERIFY2(stopped <= 100, qPrintable(QString("the bar answered Stop after %1 ms").arg(stopped)));
  QVERIFY2(played >= 0, "the bar's display and Play button did not change after Play");
  QVERIFY2(played <= 100, qPrintable(QString("the bar answered Play after %1 ms").arg(played)));

  // The song goes on, and is heard once the server goes on, with no other press.
  const QString raw = server_.filePath("again.raw");
  StartMonitor(raw);
  QTest::qWait(3000);
  parec_.terminate();
  QVERIFY(parec_.waitForFinished(5000));
  const std::vector<lyran::test::PitchRun> heard = lyran::test::PitchRuns(
      lyran::test::ReadRawStereo(raw.toStdString(), 44100),
      {lyran::test::ToneFrequency(lyran::test::kToneKeys[0]), lyran::test::ToneFrequency(lyran::test::kToneKeys[1]),
       lyran::test::ToneFrequency(lyran::test::kToneKeys[2])},
      0.003);
  QVERIFY2(!heard.empty(), "the song played while the server stood still was not heard after it went on");

  Halt(true);
  QTest::qWait(500);
  QElapsedTimer ending;
  ending.start();
  ::kill(static_cast<pid_t>(run.Process().processId()), SIGTERM);
  const bool ended = run.Process().waitForFinished(5000);
  const qint64 took = ending.elapsed();
  Halt(false);
  qInfo("the program ended %lld ms after SIGTERM", static_cast<long long>(took));
  QVERIFY2(ended && took <= 1000, qPrintable(QString("the program took %1 ms to end").arg(took)));
  QCOMPARE(run.Process().exitCode(), 0);
}

namespace {

QRect ReadRect(const char* text) {
  const QStringList v = QString::fromLatin1(text).split(',');
  return v.size() == 4 ? QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : QRect();
}

// The watching helper, on the test's X server: clicks at `at` in the window and prints the
// milliseconds from the click until both regions look different, or -1 after 3 s.
int PressAndWatchHelper(int argc, char** argv) {
  QApplication app(argc, argv);
  const WId window = QString::fromLatin1(argv[2]).toULongLong();
  const QStringList at = QString::fromLatin1(argv[3]).split(',');
  const QRect regions[2] = {ReadRect(argv[4]), ReadRect(argv[5])};
  QScreen* screen = QGuiApplication::primaryScreen();
  auto grab = [&](const QRect& r) { return screen->grabWindow(window, r.x(), r.y(), r.width(), r.height()).toImage(); };
  const QImage before[2] = {grab(regions[0]), grab(regions[1])};
  QElapsedTimer clock;
  clock.start();
  QProcess click;
  click.start("xdotool", {"mousemove", "--window", argv[2], at.value(0), at.value(1), "click", "1"});
  while (clock.elapsed() < 3000) {
    if (grab(regions[0]) != before[0] && grab(regions[1]) != before[1]) {
      std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
      click.waitForFinished();
      return 0;
    }
    QThread::msleep(2);
  }
  click.waitForFinished();
  std::printf("-1\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--press-and-watch") == 0) return PressAndWatchHelper(argc, argv);
  QApplication app(argc, argv);
  PulseEndToEndTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "pulse_end_to_end_test.moc"
