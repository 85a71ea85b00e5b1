#include "platform/sound_font_load.h"

#include <filesystem>

namespace lyran {
namespace {

const char kHowToFix[] = " Set LYRAN95_SOUNDFONT to a General MIDI SoundFont (.sf2) file.";

}  // namespace

SoundFontLoad::SoundFontLoad(fluid_synth_t* synth, std::string path) : path_(std::move(path)) {
  thread_ = std::thread([this, synth] { Load(synth); });
}

SoundFontLoad::~SoundFontLoad() {
  if (thread_.joinable()) thread_.join();
}

const std::string& SoundFontLoad::Wait() {
  if (thread_.joinable()) thread_.join();
  return error_;
}

void SoundFontLoad::Load(fluid_synth_t* synth) {
  std::error_code ignored;
  if (path_.empty()) {
    error_ = std::string("No General MIDI SoundFont was found in /usr/share/sounds/sf2/.") + kHowToFix;
  } else if (!std::filesystem::is_regular_file(path_, ignored)) {
    error_ = "The SoundFont \"" + path_ + "\" does not exist." + kHowToFix;
  } else if (fluid_synth_sfload(synth, path_.c_str(), 1) == FLUID_FAILED) {
    error_ = "The SoundFont \"" + path_ + "\" cannot be loaded: it is damaged or not a SoundFont." + kHowToFix;
  }
}

}  // namespace lyran
