#include "platform/sound_font_load.h"

#include <filesystem>

namespace lyran {
namespace {

const char kHowToFix[] = "\n環境変数 LYRAN95_SOUNDFONT に General MIDI の SoundFont (.sf2) ファイルを指定してください。";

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
    error_ = std::string("/usr/share/sounds/sf2/ に General MIDI の SoundFont が見つかりません。") + kHowToFix;
  } else if (!std::filesystem::is_regular_file(path_, ignored)) {
    error_ = "SoundFont「" + path_ + "」がありません。" + kHowToFix;
  } else if (fluid_synth_sfload(synth, path_.c_str(), 1) == FLUID_FAILED) {
    error_ = "SoundFont「" + path_ + "」を読み込めません（壊れているか SoundFont ではありません）。" + kHowToFix;
  }
}

}  // namespace lyran
