/*
 * Turns the command line into either an exit status, after printing or measuring, or an empty
 * result once the Qt platform is settled in the environment, where QApplication later reads it.
 */
#include "app/launch.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/measure_loudness.h"
#include "core/launch_options.h"

namespace lyran {

std::optional<int> PrepareLaunch(int argc, char** argv) {
  // Skips the program name; with argc 0 the range is empty instead of starting past its end.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (ChooseLaunchAction(arguments)) {
    case LaunchAction::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      // Output is buffered, so a failed write, say to a full disk, may only show at the flush.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case LaunchAction::kVersion:
      std::fputs(VersionText(LYRAN95_VERSION).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case LaunchAction::kMeasureLoudness:
      if (const auto list = MeasureLoudnessList(arguments)) return MeasureLoudnessCommand(argc, argv, *list);
      std::fputs("lyran95: --measure-loudness にはリストファイルを指定してください\n", stderr);
      return 2;
    case LaunchAction::kRun:
      break;
  }
  const PlatformChoice platform = ChooseQtPlatform([](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  });
  if (!platform.platform.empty()) ::setenv("QT_QPA_PLATFORM", platform.platform.c_str(), 1);
  if (platform.nativeWayland)
    std::fputs("lyran95: XWayland がないため Wayland で直接動きます。ウィンドウの位置はデスクトップが決めます\n",
               stderr);
  return std::nullopt;
}

}  // namespace lyran
