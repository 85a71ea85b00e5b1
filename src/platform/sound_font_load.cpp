#include "platform/sound_font_load.h"

#include "platform/fluid_library.h"
#include "platform/freed_memory.h"
#include "platform/sound_font_file.h"

namespace lyran {
namespace {

const char kHowToFix[] =
    "\n設定ダイアログの「音源」ページで General MIDI の SoundFont を選ぶか、環境変数 LYRAN95_SOUNDFONT "
    "に SoundFont (.sf2) ファイルを指定してください。";
constexpr int kChannels = 16;

}  // namespace

SoundFontLoad::SoundFontLoad(fluid_synth_t* synth, std::string path, std::function<void()> ended)
    : synth_(synth), path_(std::move(path)), ended_(std::move(ended)) {
  thread_ = std::thread([this, synth] { Load(synth); });
}

SoundFontLoad::~SoundFontLoad() {
  if (thread_.joinable()) thread_.join();
  if (selector_.joinable()) selector_.join();
}

const std::string& SoundFontLoad::Wait() {
  if (thread_.joinable()) thread_.join();
  if (selector_.joinable()) selector_.join();
  SelectInstruments();
  return error_;
}

// The flag is read here only while no selector runs: the load has ended (done_ is set
// after it wrote the flag) and the selector is started once.
void SoundFontLoad::SelectInstrumentsAhead() {
  if (!done_ || selector_.joinable() || !instrumentsToSelect_) return;
  selector_ = std::thread([this] { SelectInstruments(); });
}

// Every channel on the instrument a new synth gives it (program 0; on the drum channel
// the standard kit), as a load that selects them leaves them.
void SoundFontLoad::SelectInstruments() {
  if (!instrumentsToSelect_) return;
  for (int channel = 0; channel < kChannels; ++channel) Fluid().fluid_synth_program_change(synth_, channel, 0);
  instrumentsToSelect_ = false;
}

void SoundFontLoad::Load(fluid_synth_t* synth) {
  if (path_.empty()) {
    error_ = std::string("/usr/share/sounds/sf2/ に General MIDI の SoundFont が見つかりません。") + kHowToFix;
  } else if (std::string problem = SoundFontFileProblem(path_); !problem.empty()) {
    error_ = problem + kHowToFix;
  } else if (const int id = Fluid().fluid_synth_sfload(synth, path_.c_str(), 0); id == FLUID_FAILED) {
    error_ = "SoundFont「" + path_ + "」を読み込めません（壊れているか SoundFont ではありません）。" + kHowToFix;
  } else {
    facts_ = FactsOf(Fluid().fluid_synth_get_sfont_by_id(synth, id), path_);
    // Selecting the default instruments would load their samples (a large piano and a
    // drum kit with FluidR3), which nothing needs until a song plays.
    instrumentsToSelect_ = true;
  }
  ReturnFreedMemory();
  done_ = true;
  if (ended_) ended_();
}

}  // namespace lyran
