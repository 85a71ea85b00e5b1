/*
 * Levels a list file from the command line and reports on stderr. The list's path is made absolute
 * and converted to Shift-JIS, and a running copy is asked about it before measuring starts. The
 * leveler then measures through the meters while StderrWait blocks the main thread, showing
 * progress and turning a stop signal into a cancel. Refusals travel as exceptions up to
 * MeasureLoudnessCommand, which makes them an exit status.
 */
#include "app/measure_loudness.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "core/cp932.h"
#include "core/file_system.h"
#include "core/settings_file.h"
#include "platform/device_config.h"
#include "platform/single_instance.h"
#include "platform/start_environment.h"
#include "platform/synth_loudness_meter.h"
#include "player/loudness_leveler.h"
#include "playlist/list_file_leveling.h"

namespace lyran {
namespace {

// The handler only sets this flag, since little else is allowed inside a signal handler; Wait
// polls it and does the cancelling in ordinary code.
volatile std::sig_atomic_t stopAsked = 0;
extern "C" void AskStop(int) { stopAsked = 1; }

// The progress line, rewritten in place on a terminal, a line now and then elsewhere.
class StderrWait final : public LoudnessWait {
 public:
  void Wait(LoudnessRun& run) override {
    using namespace std::chrono;
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    // Dated ten seconds back, beyond both intervals below, so that the first pass prints at once.
    auto printed = steady_clock::now() - seconds(10);
    while (!run.Finished()) {
      // Cancels once and stays in the loop: the run still has to report itself finished.
      if (stopAsked && !run.Cancelled()) run.Cancel();
      const auto now = steady_clock::now();
      if (now - printed >= (terminal ? milliseconds(200) : seconds(5))) {
        std::fprintf(stderr, terminal ? "\rlyran95: 音量測定 %d / %d" : "lyran95: 音量測定 %d / %d\n", run.Done(),
                     run.Total());
        printed = now;
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
    // Printed whatever the interval, so the last counts show even when the run ends between two
    // updates.
    std::fprintf(stderr, terminal ? "\rlyran95: 音量測定 %d / %d\n" : "lyran95: 音量測定 %d / %d\n", run.Done(),
                 run.Total());
  }
};

// Refuses, by throwing, a file that the running copy edits or that it does not answer for.
void RequireNotEdited(const QString& listPath) {
  switch (SingleInstance::AskListEditing(SingleInstance::DefaultName(), listPath)) {
    case SingleInstance::ListEditing::Editing:
      throw std::runtime_error("起動中の LYRAN95 がこのリストを編集中のため、書き込みません (設定ダイアログを閉じてください)");
    case SingleInstance::ListEditing::NoAnswer:
      throw std::runtime_error("起動中の LYRAN95 が応答しないため、このリストには書き込みません");
    case SingleInstance::ListEditing::NoCopy:
    case SingleInstance::ListEditing::NotEditing:
      break;
  }
}

// The sound the bar would play: LYRAN95_SOUNDFONT, else the setup dialog's SoundFont.
MeterSound SoundOf(const AppState& st) {
  MeterSound sound;
  sound.soundFont = DeviceConfig::FromEnvironment().soundFont;
  if (sound.soundFont.empty() && !st.settings.SNDFONT.empty()) sound.soundFont = FsPath(st.settings.SNDFONT).string();
  sound.effects = st.settings.EFFECTS == 1;
  return sound;
}

int Run(const std::string& listFile) {
  AppState st;
  st.ProgramDir = ProgramDirectory();
  ReadSettingsFile(st);
  // A running copy may have another working directory, so it is asked with an absolute path.
  const QString listPath = QFileInfo(QString::fromStdString(listFile)).absoluteFilePath();
  const std::optional<std::string> cp932List = Utf8ToCp932(listPath.toStdString());
  if (!cp932List) throw std::runtime_error("リストファイルの名前をシフトJISで表せません: " + listPath.toStdString());
  RequireNotEdited(listPath);

  // Installed after the first question to the running copy; until here a signal has its previous
  // effect.
  std::signal(SIGINT, AskStop);
  std::signal(SIGTERM, AskStop);
  const MeterSound sound = SoundOf(st);
  SynthLoudnessMeters meters([sound] { return sound; }, /*giveWay=*/true);
  StderrWait wait;
  LoudnessLeveler leveler(st, meters, wait);
  // The callback repeats the question and throws on a refusal, which leaves Run before the
  // summary.
  const ListFileLeveling done = LevelListFile(*cp932List, leveler, [&] { RequireNotEdited(listPath); });

  for (const std::string& failure : done.outcome.failed)
    std::fprintf(stderr, "lyran95: 測れませんでした: %s\n", Cp932ToUtf8(failure).c_str());
  std::fprintf(stderr, "lyran95: %d 曲のうち %d 行に音量補正を書きました%s\n", done.songs, done.changed,
               done.outcome.cancelled ? " (中止)" : "");
  // 130 is 128 + 2, the shell's status for SIGINT; a cancel by SIGTERM returns it too.
  return done.outcome.cancelled ? 130 : 0;
}

}  // namespace

int MeasureLoudnessCommand(int argc, char** argv, const std::string& listFile) {
  // Only for the program directory's rules; no window, no display.
  QCoreApplication app(argc, argv);
  try {
    return Run(listFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lyran95: %s\n", e.what());
    return 1;
  }
}

}  // namespace lyran
