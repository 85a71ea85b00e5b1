// The end-to-end run through a real sound server, as desktop users hear it: a private
// PulseAudio with a null sink, started here, the program playing into it with no audio
// driver named (a server answers, so its own protocol is taken) while the machine is
// kept busy, the sink's monitor recorded with parec. The recording must show the same
// pitch runs, in order, at the same levels as the same run into a WAV file beside it;
// the program's one stream stays open across the songs and their reset signals, shows
// in the mixer as the program's music, and closes when the run ends; nothing is written
// on stderr. Skipped, and reported so, when no server can be started here.
#include <QDir>

#include <atomic>
#include <set>
#include <thread>

#include "app/tone_run.h"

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

class PulseEndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void playsThroughARealSoundServer();
  void theRunGoesOnWhileTheServerIsAway();

 private:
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

QTEST_MAIN(PulseEndToEndTest)
#include "pulse_end_to_end_test.moc"
