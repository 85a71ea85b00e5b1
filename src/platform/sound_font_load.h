// Loads the synth's SoundFont on a thread of its own as the program starts, so that
// start-up never waits for it; the first Open waits only if the load is still running.
// Constructed and waited for on the UI thread.
#pragma once

#include <fluidsynth.h>

#include <string>
#include <thread>

#include "player/sound_source.h"

namespace lyran {

class SoundFontLoad {
 public:
  // `path` is UTF-8; empty when no SoundFont was found.
  SoundFontLoad(fluid_synth_t* synth, std::string path);
  ~SoundFontLoad();
  SoundFontLoad(const SoundFontLoad&) = delete;
  SoundFontLoad& operator=(const SoundFontLoad&) = delete;

  // Waits for the load: empty when the SoundFont is in the synth, else the error text,
  // which says where to choose another.
  const std::string& Wait();
  // After Wait: the loaded SoundFont's facts (an empty path when it failed).
  const SoundFontFacts& Facts() const { return facts_; }

 private:
  void Load(fluid_synth_t* synth);

  std::string path_;
  std::string error_;
  SoundFontFacts facts_;
  std::thread thread_;
};

}  // namespace lyran
