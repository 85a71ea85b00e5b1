// The real program on a machine where FluidSynth cannot be loaded (the loader finds a
// libfluidsynth.so.3 that is no library first): the bar comes up, the devices are made
// after its first paint, the auto start's Play fails with its message, and the program
// runs on and ends as the desktop ends it.
#include <QDir>

#include "app/tone_run.h"

class NoFluidSynthProgramTest : public QObject {
  Q_OBJECT
 private slots:
  void runsOnWithoutTheSynth();
};

void NoFluidSynthProgramTest::runsOnWithoutTheSynth() {
  lyran::test::ToneRun run;
  const QString hidden = run.Path("no_fluidsynth");
  QVERIFY(QDir().mkpath(hidden));
  QFile library(hidden + "/libfluidsynth.so.3");
  QVERIFY(library.open(QIODevice::WriteOnly));
  library.close();
  QProcessEnvironment env;
  env.insert("LD_LIBRARY_PATH", hidden);
  env.insert("LYRAN95_AUDIO_DRIVER", "file");
  env.insert("LYRAN95_AUDIO_FILE", run.Path("out.wav"));
  QVERIFY(run.Start(env));
  // Past the auto start, 4 s after the start.
  QTest::qWait(5500);
  QVERIFY(run.Running());
  QVERIFY(run.End());
  QVERIFY(!QFileInfo::exists(run.Path("out.wav")));
}

QTEST_MAIN(NoFluidSynthProgramTest)
#include "no_fluidsynth_program_test.moc"
