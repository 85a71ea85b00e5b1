// What the program does before it makes its windows: the arguments that only print
// (--help, --version) and the Qt platform it runs on. Pure: arguments and environment
// in, a decision out; main() carries it out on its one thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyran {

enum class LaunchAction { kRun, kHelp, kVersion, kMeasureLoudness };

// --help (or -h) anywhere among the arguments prints the usage, else --version (or -V)
// the version, else --measure-loudness LIST levels a list file without the bar; every
// other argument is the bar's (song, list directories).
LaunchAction ChooseLaunchAction(const std::vector<std::string_view>& arguments);
// The list file after --measure-loudness; nullopt when none follows it.
std::optional<std::string> MeasureLoudnessList(const std::vector<std::string_view>& arguments);

// The usage --help prints, and the version line.
std::string UsageText();
std::string VersionText(std::string_view version);

// An environment variable's value; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

struct PlatformChoice {
  // The QT_QPA_PLATFORM to set before Qt starts; empty leaves Qt's own choice.
  std::string platform;
  // Said once on stderr: the program runs as a Wayland client and cannot place its windows.
  bool nativeWayland = false;
};

// On a Wayland session that also offers XWayland the bar runs through X, where it can
// place its windows; without XWayland it runs as a Wayland client. A QT_QPA_PLATFORM of
// the user's own always wins. Empty variables count as unset.
PlatformChoice ChooseQtPlatform(const EnvironmentLookup& environment);

}  // namespace lyran
