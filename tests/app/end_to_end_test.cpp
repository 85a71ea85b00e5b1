// The real program started as a user starts it, with a settings file and a list in a
// temporary program directory and the sound going into a WAV file: it starts by itself,
// plays the reset signal and the three songs one after the other, stops, and stays idle.
#include "app/tone_run.h"

class EndToEndTest : public QObject {
  Q_OBJECT
 private slots:
  void playsAListFromAutoStartToItsEnd();
};

void EndToEndTest::playsAListFromAutoStartToItsEnd() {
  lyran::test::ToneRun run;
  const QString wav = run.Path("out.wav");
  QProcessEnvironment env;
  env.insert("LYRAN95_AUDIO_DRIVER", "file");
  env.insert("LYRAN95_AUDIO_FILE", wav);
  QVERIFY(run.Start(env));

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
  QVERIFY(run.Running());  // stopped by itself, still running
  QVERIFY(run.End());

  lyran::test::WavData data = lyran::test::ReadWav(wav.toStdString());
  QVERIFY2(data.valid, "the WAV file is not valid");
  const double seconds = double(data.frames()) / data.rate;
  // Three songs of two seconds each, the short reset signals between them, and what
  // rings on: no more.
  QVERIFY2(seconds > 6.0 && seconds < 8.0, qPrintable(QString("WAV of %1 s").arg(seconds)));
  std::vector<lyran::test::PitchRun> runs;
  const QString wrong = lyran::test::CheckToneRuns(data, runs);
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  // After the last song: quiet to the end of the file.
  QVERIFY(seconds - runs.back().span.end < 1.0);
}

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
