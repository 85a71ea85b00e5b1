/*
 * Checks how a start is decided from two inputs, the command line and the environment. The
 * arguments pick one action, and a separate call finds the list that the measurement is to work
 * on. The environment picks the Qt platform through a lookup function, so the tests can answer
 * from a map and leave the real process environment alone.
 */
#include "core/launch_options.h"

#include <gtest/gtest.h>

#include <map>

namespace lyran {
namespace {

// Rank settles a clash, not order: help beats version, and both beat the measurement, so
// "--version --help" gives kHelp. Options match whole and by case, so "--helpful", "-v" and
// "--HELP" count as ordinary arguments and the program runs.
TEST(LaunchOptions, OnlyHelpVersionAndTheMeasurementEndTheStart) {
  struct Case {
    std::vector<std::string_view> arguments;
    LaunchAction action;
  } cases[] = {
      {{}, LaunchAction::kRun},
      {{"song.mid"}, LaunchAction::kRun},
      {{"/lists", "/other", "song.mid"}, LaunchAction::kRun},
      {{"--help"}, LaunchAction::kHelp},
      {{"-h"}, LaunchAction::kHelp},
      {{"--version"}, LaunchAction::kVersion},
      {{"-V"}, LaunchAction::kVersion},
      {{"song.mid", "--version"}, LaunchAction::kVersion},
      {{"--version", "--help"}, LaunchAction::kHelp},
      {{"--helpful"}, LaunchAction::kRun},
      {{"-v"}, LaunchAction::kRun},
      {{"--HELP"}, LaunchAction::kRun},
      {{"--measure-loudness", "LYRAN.DT0"}, LaunchAction::kMeasureLoudness},
      {{"--measure-loudness", "LYRAN.DT0", "--help"}, LaunchAction::kHelp},
      {{"--measure-loudness", "LYRAN.DT0", "-V"}, LaunchAction::kVersion},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseLaunchAction(c.arguments), c.action) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

TEST(LaunchOptions, TheMeasurementTakesTheArgumentAfterIt) {
  using Args = std::vector<std::string_view>;
  EXPECT_EQ(MeasureLoudnessList(Args{"--measure-loudness", "/l/LYRAN.DT0"}), "/l/LYRAN.DT0");
  // The next argument is taken as it stands, even when it begins with dashes. With nothing after
  // the option there is no value.
  EXPECT_EQ(MeasureLoudnessList(Args{"/l", "--measure-loudness", "--odd name"}), "--odd name");
  EXPECT_EQ(MeasureLoudnessList(Args{"--measure-loudness"}), std::nullopt);
}

TEST(LaunchOptions, VersionLineNamesTheProgram) { EXPECT_EQ(VersionText("1.2.3"), "LYRAN95 1.2.3\n"); }

TEST(LaunchOptions, WaylandSessionsRunThroughXWaylandUnlessTheUserChose) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::string platform;
    bool nativeWayland;
  } cases[] = {
      {{}, "", false},
      {{{"DISPLAY", ":0"}}, "", false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb", false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, "", true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, "", true},
      {{{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, "", false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}, "", false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}}, "", false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "offscreen"}}, "", false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}, "xcb", false},
  };
  for (const auto& c : cases) {
    // An unset variable gives nullopt and a set one its text, even when that is empty, because the
    // rows use both. An empty DISPLAY counts as no X display, and an empty QT_QPA_PLATFORM as no
    // choice by the user.
    const PlatformChoice choice = ChooseQtPlatform([&](std::string_view name) -> std::optional<std::string> {
      const auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    });
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(choice.platform, c.platform) << shown;
    EXPECT_EQ(choice.nativeWayland, c.nativeWayland) << shown;
  }
}

}  // namespace
}  // namespace lyran
