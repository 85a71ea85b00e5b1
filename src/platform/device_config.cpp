#include "platform/device_config.h"

#include <cstdlib>
#include <filesystem>

namespace lyran {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

DeviceConfig DeviceConfig::FromEnvironment() {
  DeviceConfig config;
  config.soundFont = Env("LYRAN95_SOUNDFONT");
  config.audioDriver = Env("LYRAN95_AUDIO_DRIVER");
  config.audioFile = Env("LYRAN95_AUDIO_FILE");
  if (config.audioDriver == "file") config.output = Output::WavFile;
  return config;
}

std::string ChooseSoundFont(const std::string& configured) {
  if (!configured.empty()) return configured;
  for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return "";
}

}  // namespace lyran
