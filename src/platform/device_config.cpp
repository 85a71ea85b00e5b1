/*
 * Turns four environment variables into a DeviceConfig and looks for a SoundFont on disk. An
 * unusable buffer text does not stop FromEnvironment: the default sizes stay and bufferError
 * carries the reason on. Paths and driver names are taken as they are, without a check that they
 * exist.
 */
#include "platform/device_config.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace lyran {
namespace {

// A variable that is unset and one that is empty give the same result.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// FluidSynth's own limits for audio.period-size and audio.periods.
constexpr int kMinPeriodSize = 64, kMaxPeriodSize = 8192;
constexpr int kMinPeriods = 2, kMaxPeriods = 64;

// The whole text must be a number: from_chars stops at the first other character, and end != to
// then refuses it. out is written only on success.
bool ReadNumber(const char* from, const char* to, int low, int high, int& out) {
  int value = 0;
  auto [end, error] = std::from_chars(from, to, value);
  if (error != std::errc() || end != to || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

void ReadAudioBuffer(const std::string& text, DeviceConfig& config) {
  if (text.empty()) return;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const std::size_t x = text.find_first_of("xX");
  // In "4096x2" the x is at 4, so the size is read from "4096" and the count from "2". Without an
  // x the count stays as it was; "4096x" has an empty second part and is refused.
  const char* sizeEnd = x == std::string::npos ? end : begin + x;
  int size = config.periodSize, count = config.periods;
  bool ok = ReadNumber(begin, sizeEnd, kMinPeriodSize, kMaxPeriodSize, size);
  if (ok && sizeEnd != end) ok = ReadNumber(sizeEnd + 1, end, kMinPeriods, kMaxPeriods, count);
  if (!ok) {
    config.bufferError = "LYRAN95_AUDIO_BUFFER の値「" + text +
                         "」は使えません。周期のフレーム数（64〜8192）と周期の数（2〜64）を 4096x2 のように指定してください。";
    return;
  }
  config.periodSize = size;
  config.periods = count;
}

DeviceConfig DeviceConfig::FromEnvironment() {
  DeviceConfig config;
  config.soundFont = Env("LYRAN95_SOUNDFONT");
  config.audioDriver = Env("LYRAN95_AUDIO_DRIVER");
  config.audioFile = Env("LYRAN95_AUDIO_FILE");
  if (config.audioDriver == "file") config.output = Output::WavFile;
  ReadAudioBuffer(Env("LYRAN95_AUDIO_BUFFER"), config);
  return config;
}

std::string ChooseSoundFont(const std::string& configured) {
  if (!configured.empty()) return configured;
  for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
    // With an error_code a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return "";
}

}  // namespace lyran
