#include "platform/sound_font_load.h"

#include "platform/sound_font_file.h"

namespace lyran {
namespace {

const char kHowToFix[] =
    "\n設定ダイアログの「音源」ページで General MIDI の SoundFont を選ぶか、環境変数 LYRAN95_SOUNDFONT "
    "に SoundFont (.sf2) ファイルを指定してください。";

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
  if (path_.empty()) {
    error_ = std::string("/usr/share/sounds/sf2/ に General MIDI の SoundFont が見つかりません。") + kHowToFix;
  } else if (std::string problem = SoundFontFileProblem(path_); !problem.empty()) {
    error_ = problem + kHowToFix;
  } else if (const int id = fluid_synth_sfload(synth, path_.c_str(), 1); id == FLUID_FAILED) {
    error_ = "SoundFont「" + path_ + "」を読み込めません（壊れているか SoundFont ではありません）。" + kHowToFix;
  } else {
    facts_ = FactsOf(fluid_synth_get_sfont_by_id(synth, id), path_);
  }
}

}  // namespace lyran
