/*
 * Turns the command line and the environment into start-up decisions and supplies the texts that
 * two of them print. ChooseLaunchAction picks the action, and for a loudness run
 * MeasureLoudnessList then gives the file to work on. ChooseQtPlatform is independent of both and
 * reads variables through the lookup it is handed, so its answer has to be applied before Qt
 * starts.
 */
#include "core/launch_options.h"

namespace lyran {

LaunchAction ChooseLaunchAction(const std::vector<std::string_view>& arguments) {
  bool version = false;
  bool measure = false;
  for (const std::string_view a : arguments) {
    // Help can return at once because nothing outranks it; the other two are just noted, since a
    // later argument may still be --help.
    if (a == "--help" || a == "-h") return LaunchAction::kHelp;
    if (a == "--version" || a == "-V") version = true;
    if (a == "--measure-loudness") measure = true;
  }
  if (version) return LaunchAction::kVersion;
  return measure ? LaunchAction::kMeasureLoudness : LaunchAction::kRun;
}

std::optional<std::string> MeasureLoudnessList(const std::vector<std::string_view>& arguments) {
  // Writing the bound as i + 1 keeps an empty vector from wrapping size() - 1 round. A lone
  // "--measure-loudness" gives nullopt although the action is still kMeasureLoudness, so a caller
  // must test for it.
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--measure-loudness") return std::string(arguments[i + 1]);
  return std::nullopt;
}

std::string UsageText() {
  return "使い方: lyran95 [ディレクトリ0] [ディレクトリ1] [MIDIファイル]\n"
         "       lyran95 --measure-loudness リストファイル\n"
         "       lyran95 --help | --version\n"
         "\n"
         "MIDI ファイルを次々に BGM として演奏するバーを開きます。\n"
         "  ディレクトリ0, ディレクトリ1  リスト0 (LYRAN.DT0) とリスト1 (LYRAN.DT1) の置き場所\n"
         "  MIDIファイル                  すぐに単独再生する曲 (起動中のバーがあればそちらで演奏)\n"
         "  --measure-loudness リストファイル\n"
         "                                リストの各曲の音量を測って音量補正を書き込み、バーは開かずに終了\n"
         "  -h, --help                    この使い方を表示して終了\n"
         "  -V, --version                 版を表示して終了\n"
         "\n"
         "環境変数:\n"
         "  LYRAN95_HOME             プログラムディレクトリ (既定: ~/.config/lyran95)\n"
         "  LYRAN95_SOUNDFONT        演奏に使う SoundFont\n"
         "  LYRAN95_AUDIO_DRIVER     FluidSynth の音声ドライバ (pulseaudio, pipewire, alsa, jack ...; file で WAV へ)\n"
         "  LYRAN95_AUDIO_FILE       LYRAN95_AUDIO_DRIVER=file の WAV ファイル\n"
         "  LYRAN95_AUDIO_BUFFER     音声バッファ SIZExCOUNT (既定 4096x2)\n"
         "  LYRAN95_MIDI_OUT         曲を送る MIDI ポート (alsa:<クライアント>:<ポート>, jack:<クライアント>:<ポート>)\n"
         "  LYRAN95_EXIT_WHEN_SHOWN  1 でバーを最初に表示したところで終了\n"
         "\n"
         "詳しくは man lyran95 を参照してください。\n";
}

std::string VersionText(std::string_view version) { return "LYRAN95 " + std::string(version) + "\n"; }

PlatformChoice ChooseQtPlatform(const EnvironmentLookup& environment) {
  const auto set = [&](std::string_view name) {
    const auto value = environment(name);
    return value && !value->empty();
  };
  if (set("QT_QPA_PLATFORM") || !set("WAYLAND_DISPLAY")) return {};
  // With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 this gives "xcb"; with DISPLAY empty, the line
  // below applies.
  if (set("DISPLAY")) return {"xcb", false};
  return {"", true};
}

}  // namespace lyran
