// The real program on its own X server (Xvfb) in EASY mode over a folder that holds a
// cut download between two good songs: Play starts the first, the cut one plays as far
// as it holds whole notes, the third follows, and the run ends by itself, no box asking
// for OK on the way.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <fstream>

#include "support/midi_file.h"
#include "support/wav_reader.h"
#include "support/x_session.h"

namespace {

QString BuildDir() { return qEnvironmentVariable("LYRAN95_BUILD_DIR"); }

void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

}  // namespace

class EasyDamagedRunTest : public QObject, public lyran::test::XSession {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void playsWhatACutFileHoldsBetweenTwoSongs();
};

void EasyDamagedRunTest::initTestCase() {
  if (!HasTools({"Xvfb", "xdotool", "xwininfo", "xdpyinfo"})) QSKIP("needs Xvfb, xdotool, xwininfo and xdpyinfo");
  QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
}

void EasyDamagedRunTest::cleanupTestCase() { xserver_.Stop(); }

void EasyDamagedRunTest::playsWhatACutFileHoldsBetweenTwoSongs() {
  QTemporaryDir home;
  QTemporaryDir runtime;
  QVERIFY(home.isValid() && runtime.isValid());
  QVERIFY(QDir(home.path()).mkdir(QStringLiteral("songs")));
  const QString songs = home.filePath(QStringLiteral("songs"));
  // Two-second flute songs a major and a minor third apart (no song's fundamental is
  // another's overtone), so that the WAV tells which one sounds; the second is cut inside
  // its third note, leaving two whole notes.
  const int keys[] = {57, 61, 64};
  const std::string cut = lyran::test::SimpleSong(keys[1], 4, 480, 73);
  WriteFile(songs + "/1.MID", lyran::test::SimpleSong(keys[0], 4, 480, 73));
  WriteFile(songs + "/2.MID", cut.substr(0, 14 + 8 + 3 + 2 * 9 + 2));
  WriteFile(songs + "/3.MID", lyran::test::SimpleSong(keys[2], 4, 480, 73));
  // Each song comes after the GM reset signal.
  WriteFile(home.filePath("LYRAN95.INI"),
            "PLAYMOD=5\r\nEASYDIR=" + songs.toStdString() + "/\r\nRNDMODE=0\r\nCYCMODE=0\r\nSENDRST=1\r\nINTLOCK=0\r\n");
  const QString wav = home.filePath("out.wav");

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LYRAN95_HOME", home.path());
  env.insert("LYRAN95_AUDIO_DRIVER", "file");
  env.insert("LYRAN95_AUDIO_FILE", wav);
  env.insert("LYRAN95_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2");
  env.insert("DISPLAY", display_);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.remove("LYRAN95_EXIT_WHEN_SHOWN");
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(BuildDir() + "/lyran95", {});
  QVERIFY(program.waitForStarted());

  const QString window = WindowOf(program);
  QVERIFY(!window.isEmpty());
  // The Play button of the compact bar, in the middle of its picture.
  const QPoint play = Geometry(window).topLeft() + QPoint(1 + 98 + 37, 1 + 40 + 9);
  Run({"xdotool", "mousemove", QString::number(play.x()), QString::number(play.y()), "click", "1"});

  // The WAV grows while songs play; the run is over when it has stood still a while.
  qint64 size = -1;
  int still = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 40000 && still < 8) {
    QTest::qWait(250);
    const qint64 now = QFileInfo(wav).size();
    still = (now == size && now > 44) ? still + 1 : 0;
    size = now;
  }
  QVERIFY2(still >= 8, "the run did not end, or never started");
  QCOMPARE(program.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  QVERIFY(program.waitForFinished(5000));
  QCOMPARE(program.exitCode(), 0);

  lyran::test::WavData data = lyran::test::ReadWav(wav.toStdString());
  QVERIFY2(data.valid, "the WAV file is not valid");
  auto frequency = [](int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); };
  // The songs follow each other closely: each is told by its pitch.
  const std::vector<lyran::test::PitchRun> runs =
      lyran::test::PitchRuns(data, {frequency(keys[0]), frequency(keys[1]), frequency(keys[2])}, 0.003);
  QVERIFY2(runs.size() == 3, qPrintable(QString("%1 pitch runs").arg(runs.size())));
  const double lengths[][2] = {{1.6, 2.8}, {0.7, 1.6}, {1.6, 2.8}};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const double len = runs[i].span.end - runs[i].span.begin;
    QVERIFY2(len > lengths[i][0] && len < lengths[i][1], qPrintable(QString("song %1 lasts %2 s").arg(i + 1).arg(len)));
    if (i > 0) {
      const double gap = runs[i].span.begin - runs[i - 1].span.end;
      QVERIFY2(gap < 0.6, qPrintable(QString("gap of %1 s before song %2").arg(gap).arg(i + 1)));
    }
    QVERIFY2(std::abs(runs[i].frequency - frequency(keys[i])) < 1.0, qPrintable(QString("song %1 is not in title order").arg(i + 1)));
  }
}

QTEST_MAIN(EasyDamagedRunTest)
#include "easy_damaged_run_test.moc"
