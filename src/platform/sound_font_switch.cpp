#include "platform/sound_font_switch.h"

#include <utility>
#include <vector>

#include "platform/fluid_library.h"
#include "platform/freed_memory.h"
#include "platform/sound_font_file.h"

namespace lyran {
namespace {

// The loader synth's stand-in SoundFont: one silent preset for every bank and program,
// so that its channels always find one while SoundFonts pass through (the synth warns on
// every channel that finds none).
const char* StandInName(fluid_sfont_t*) { return "stand-in"; }
const char* StandInPresetName(fluid_preset_t*) { return "stand-in"; }
int Zero(fluid_preset_t*) { return 0; }
int Silent(fluid_preset_t*, fluid_synth_t*, int, int, int) { return FLUID_OK; }
fluid_preset_t* StandInPreset(fluid_sfont_t* sfont, int, int) {
  return static_cast<fluid_preset_t*>(Fluid().fluid_sfont_get_data(sfont));
}
int FreeStandIn(fluid_sfont_t* sfont) {
  Fluid().delete_fluid_preset(static_cast<fluid_preset_t*>(Fluid().fluid_sfont_get_data(sfont)));
  return Fluid().delete_fluid_sfont(sfont);
}

void AddStandIn(fluid_synth_t* synth) {
  fluid_sfont_t* sfont = Fluid().new_fluid_sfont(StandInName, StandInPreset, nullptr, nullptr, FreeStandIn);
  if (!sfont) return;
  fluid_preset_t* preset = Fluid().new_fluid_preset(sfont, StandInPresetName, Zero, Zero, Silent, Fluid().delete_fluid_preset);
  Fluid().fluid_sfont_set_data(sfont, preset);
  if (!preset || Fluid().fluid_synth_add_sfont(synth, sfont) == FLUID_FAILED) FreeStandIn(sfont);
}

}  // namespace

SoundFontSwitch::SoundFontSwitch(Poster post, Done done) : post_(std::move(post)), done_(std::move(done)) {
  settings_.reset(Fluid().new_fluid_settings());
  // As the device's own synth loads them: samples come in when a song selects them.
  Fluid().fluid_settings_setint(settings_.get(), "synth.dynamic-sample-loading", 1);
  Fluid().fluid_settings_setint(settings_.get(), "synth.polyphony", 1);
  Fluid().fluid_settings_setint(settings_.get(), "synth.reverb.active", 0);
  Fluid().fluid_settings_setint(settings_.get(), "synth.chorus.active", 0);
  loader_.reset(Fluid().new_fluid_synth(settings_.get()));
  if (loader_) AddStandIn(loader_.get());
  thread_ = std::thread([this] { Run(); });
}

SoundFontSwitch::~SoundFontSwitch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // What no synth took goes back to the loader synth, which goes before its settings.
  Discard(ready_);
  for (fluid_sfont_t* old : discards_) Discard(old);
}

void SoundFontSwitch::Load(const std::string& utf8Path) {
  {
    std::lock_guard lock(mutex_);
    wanted_ = utf8Path;
    chosen_ = utf8Path;
    ++request_;
    // One that was loaded and waited goes back to the loader thread, to be unloaded there.
    if (ready_) discards_.push_back(std::exchange(ready_, nullptr));
  }
  wake_.notify_all();
}

std::optional<std::string> SoundFontSwitch::Chosen() const {
  std::lock_guard lock(mutex_);
  return chosen_;
}

bool SoundFontSwitch::Ready() const {
  std::lock_guard lock(mutex_);
  return ready_ != nullptr;
}

SoundFontFacts SoundFontSwitch::HandOver(fluid_synth_t* synth) {
  fluid_sfont_t* sfont;
  SoundFontFacts facts;
  {
    std::lock_guard lock(mutex_);
    sfont = std::exchange(ready_, nullptr);
    facts = readyFacts_;
    chosen_.reset();
  }
  if (!sfont) return facts;
  std::vector<int> old;
  for (int i = 0; i < Fluid().fluid_synth_sfcount(synth); ++i) old.push_back(Fluid().fluid_sfont_get_id(Fluid().fluid_synth_get_sfont(synth, i)));
  Fluid().fluid_synth_add_sfont(synth, sfont);
  // The channels take their presets from the new SoundFont as the old ones go; the synth
  // frees an old one once no voice plays its samples.
  for (int id : old) Fluid().fluid_synth_sfunload(synth, id, 1);
  return facts;
}

void SoundFontSwitch::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || wanted_ || !discards_.empty(); });
    if (stopping_) return;
    if (!discards_.empty()) {
      fluid_sfont_t* old = discards_.back();
      discards_.pop_back();
      lock.unlock();
      Discard(old);
      ReturnFreedMemory();
      lock.lock();
      continue;
    }
    const std::string path = *std::exchange(wanted_, std::nullopt);
    const uint64_t request = request_;
    lock.unlock();
    std::string error;
    fluid_sfont_t* sfont = LoadOne(path, error);
    // What the parse freed, as after the SoundFont the program starts with.
    ReturnFreedMemory();
    SoundFontFacts facts;
    if (sfont) facts = FactsOf(sfont, path);
    lock.lock();
    if (request != request_) {  // replaced while it loaded
      lock.unlock();
      Discard(sfont);
      ReturnFreedMemory();
      lock.lock();
      continue;
    }
    if (sfont) {
      ready_ = sfont;
      readyFacts_ = facts;
    } else {
      chosen_.reset();
    }
    post_([this, request, path, error, facts] {
      {
        std::lock_guard guard(mutex_);
        if (request != request_) return;
      }
      done_(path, error, facts);
    });
  }
}

// Loader thread: the SoundFont leaves the loader synth at once, so that nothing there
// holds it while it waits.
fluid_sfont_t* SoundFontSwitch::LoadOne(const std::string& path, std::string& error) {
  error = SoundFontFileProblem(path);
  if (!error.empty()) return nullptr;
  const int id = loader_ ? Fluid().fluid_synth_sfload(loader_.get(), path.c_str(), 0) : FLUID_FAILED;
  fluid_sfont_t* sfont = id == FLUID_FAILED ? nullptr : Fluid().fluid_synth_get_sfont_by_id(loader_.get(), id);
  if (!sfont) {
    error = "SoundFont「" + path + "」を読み込めません（壊れているか SoundFont ではありません）。";
    return nullptr;
  }
  Fluid().fluid_synth_remove_sfont(loader_.get(), sfont);
  return sfont;
}

// A SoundFont that no synth took goes back into the loader synth, which unloads it.
void SoundFontSwitch::Discard(fluid_sfont_t* sfont) {
  if (!sfont || !loader_) return;
  const int id = Fluid().fluid_synth_add_sfont(loader_.get(), sfont);
  if (id != FLUID_FAILED) Fluid().fluid_synth_sfunload(loader_.get(), id, 0);
}

}  // namespace lyran
