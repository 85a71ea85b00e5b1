#include "platform/sound_font_load.h"

#include "platform/sound_font_file.h"

namespace lyran {
namespace {

const char kHowToFix[] =
    " Choose a General MIDI SoundFont on the setup dialog's \"音源\" page, or set LYRAN95_SOUNDFONT to one.";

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
    error_ = std::string("No General MIDI SoundFont was found in /usr/share/sounds/sf2/.") + kHowToFix;
  } else if (std::string problem = SoundFontFileProblem(path_); !problem.empty()) {
    error_ = problem + kHowToFix;
  } else if (const int id = fluid_synth_sfload(synth, path_.c_str(), 1); id == FLUID_FAILED) {
    error_ = "The SoundFont \"" + path_ + "\" cannot be loaded: it is damaged or not a SoundFont." + kHowToFix;
  } else {
    facts_ = FactsOf(fluid_synth_get_sfont_by_id(synth, id), path_);
  }
}

}  // namespace lyran
