// The real program started as a user starts it, with a settings file and a list in a
// temporary program directory and the sound going into a WAV file: it starts by itself,
// plays the reset signal and the three songs one after the other, stops, and stays idle.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <fstream>

#include "support/midi_file.h"
#include "support/wav_reader.h"

namespace {

QString BuildDir() { return qEnvironmentVariable("LYRAN95_BUILD_DIR"); }

void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void playsAListFromAutoStartToItsEnd();
};

void EndToEndTest::playsAListFromAutoStartToItsEnd() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  // Three two-second songs on a flute, a fifth and an octave apart, so that the WAV
  // tells which one sounds.
  const int keys[] = {57, 64, 69};
  std::string list;
  for (int i = 0; i < 3; ++i) {
    QString song = home.filePath(QStringLiteral("song%1.mid").arg(i + 1));
    WriteFile(song, lyran::test::SimpleSong(static_cast<uint8_t>(keys[i]), 4, 480, 73));
    list += "Song " + std::to_string(i + 1) + "\t" + song.toStdString() + "\t+0\t1\r\n";
  }
  WriteFile(home.filePath("LYRAN.DT0"), list);
  WriteFile(home.filePath("LYRAN95.INI"),
            "PLAYMOD=0\r\nATSTART=1\r\nCYCMODE=0\r\nSENDRST=1\r\nAUTOVOL=1\r\nINTLOCK=1\r\n");
  const QString wav = home.filePath("out.wav");

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LYRAN95_HOME", home.path());
  env.insert("LYRAN95_AUDIO_DRIVER", "file");
  env.insert("LYRAN95_AUDIO_FILE", wav);
  env.insert("LYRAN95_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", home.path());  // its own single-instance socket
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(BuildDir() + "/lyran95", {});
  QVERIFY(program.waitForStarted());

  // Nothing sounds before the auto start; then the WAV grows until the run ends.
  QTest::qWait(2500);
  QVERIFY2(!QFileInfo::exists(wav) || QFileInfo(wav).size() <= 44, "sound before the auto start");
  qint64 size = -1;
  int still = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 40000 && still < 8) {
    QTest::qWait(250);
    qint64 now = QFileInfo(wav).size();
    still = (now == size && now > 44) ? still + 1 : 0;
    size = now;
  }
  QVERIFY2(still >= 8, "the run did not end");
  QCOMPARE(program.state(), QProcess::Running);  // stopped by itself, still running

  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  QVERIFY(program.waitForFinished(5000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);

  lyran::test::WavData data = lyran::test::ReadWav(wav.toStdString());
  QVERIFY2(data.valid, "the WAV file is not valid");
  const double seconds = double(data.frames()) / data.rate;
  // Reset signal, three songs of two seconds each, and what rings on: no more.
  QVERIFY2(seconds > 6.0 && seconds < 9.0, qPrintable(QString("WAV of %1 s").arg(seconds)));

  std::vector<lyran::test::Segment> songs = lyran::test::LoudSegments(data, 0.003, 0.15);
  QVERIFY2(songs.size() == 3, qPrintable(QString("%1 loud segments").arg(songs.size())));
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const double len = songs[i].end - songs[i].begin;
    QVERIFY2(len > 1.6 && len < 2.8, qPrintable(QString("song %1 lasts %2 s").arg(i + 1).arg(len)));
    if (i > 0) {
      const double gap = songs[i].begin - songs[i - 1].end;
      QVERIFY2(gap < 0.6, qPrintable(QString("gap of %1 s before song %2").arg(gap).arg(i + 1)));
    }
    const double expected = 440.0 * std::pow(2.0, (keys[i] - 69) / 12.0);
    const double strongest = lyran::test::StrongestOf(data, songs[i], {220.0, 329.63, 440.0});
    QVERIFY2(std::abs(strongest - expected) < 1.0, qPrintable(QString("song %1 is not in list order").arg(i + 1)));
  }
  // After the last song: quiet to the end of the file.
  QVERIFY(data.frames() / double(data.rate) - songs.back().end < 1.0);
}

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
