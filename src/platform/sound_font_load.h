// Loads the synth's SoundFont on a thread of its own as the program starts, so that
// start-up never waits for it; the first Open waits only if the load is still running.
// Samples load when a song's instruments ask for them: the load selects no instrument,
// so it reads none (not even the default piano and drums), and the first wait gives
// every channel its default instrument, unless that began ahead. Constructed, waited
// for and asked ahead on the UI thread; Done on any thread.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "player/sound_source.h"

namespace lyran {

class SoundFontLoad {
 public:
  // `path` is UTF-8; empty when no SoundFont was found. `ended` runs on the load's
  // thread once the load has ended, well or not (Done() is true by then).
  SoundFontLoad(fluid_synth_t* synth, std::string path, std::function<void()> ended = {});
  ~SoundFontLoad();
  SoundFontLoad(const SoundFontLoad&) = delete;
  SoundFontLoad& operator=(const SoundFontLoad&) = delete;

  // Waits for the load: empty when the SoundFont is in the synth, else the error text,
  // which says where to choose another.
  const std::string& Wait();
  // After Wait: the loaded SoundFont's facts (an empty path when it failed).
  const SoundFontFacts& Facts() const { return facts_; }
  // True once the load has ended, well or not: Wait then returns at once.
  bool Done() const { return done_; }
  // When the load has ended and the channels have no instrument yet: gives them their
  // default ones on a thread of its own, which loads those samples while the caller goes
  // on (a Play builds its queue meanwhile). Wait waits for it too.
  void SelectInstrumentsAhead();

 private:
  void Load(fluid_synth_t* synth);
  void SelectInstruments();

  fluid_synth_t* synth_;
  std::string path_;
  std::function<void()> ended_;
  std::string error_;
  SoundFontFacts facts_;
  bool instrumentsToSelect_ = false;   // written by the thread before done_
  std::atomic<bool> done_{false};
  std::thread thread_;
  std::thread selector_;
};

}  // namespace lyran
