// Loads a SoundFont chosen while the program runs on a loader thread of its own, into a
// synth of its own that never plays, so that the song playing now neither waits nor
// changes; the device then hands the loaded SoundFont to its synth at the next song start
// (or at once when nothing plays), unloading the one it had. The loader synth lives as
// long as this object, which the device therefore deletes after its own synth: the
// SoundFonts loaded here read their samples through it. Called on the UI thread; the
// outcome is posted to it.
#pragma once

#include <fluidsynth.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fluid_library.h"
#include "player/sound_source.h"

namespace lyran {

class SoundFontSwitch {
 public:
  using Poster = std::function<void(std::function<void()>)>;
  // `done` runs on the UI thread (through `post`) once per load that was not replaced
  // by a newer one, with the path (UTF-8): empty error and the facts when loaded, else
  // the reason.
  using Done = std::function<void(const std::string& path, const std::string& error, const SoundFontFacts& facts)>;

  SoundFontSwitch(Poster post, Done done);
  ~SoundFontSwitch();
  SoundFontSwitch(const SoundFontSwitch&) = delete;
  SoundFontSwitch& operator=(const SoundFontSwitch&) = delete;

  // Starts loading `utf8Path`; a load still running or waiting is replaced.
  void Load(const std::string& utf8Path);
  // The chosen SoundFont's path (UTF-8) while it loads or waits to be taken.
  std::optional<std::string> Chosen() const;
  // A loaded SoundFont waits to be taken.
  bool Ready() const;
  // Puts the loaded SoundFont into `synth` and unloads every other one there; returns
  // its facts. Only when Ready().
  SoundFontFacts HandOver(fluid_synth_t* synth);

 private:
  void Run();
  fluid_sfont_t* LoadOne(const std::string& path, std::string& error);
  void Discard(fluid_sfont_t* sfont);

  Poster post_;
  Done done_;
  FluidPtr<fluid_settings_t> settings_;
  FluidPtr<fluid_synth_t> loader_;   // on the loader thread, and here after it ended

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::optional<std::string> wanted_;  // a request the loader thread has not taken yet
  std::optional<std::string> chosen_;  // the newest request, until taken or refused
  uint64_t request_ = 0;               // counts requests; a result of an older one is dropped
  fluid_sfont_t* ready_ = nullptr;     // loaded, outside every synth, waiting
  std::vector<fluid_sfont_t*> discards_;  // replaced while waiting: the loader thread unloads them
  SoundFontFacts readyFacts_;
  std::thread thread_;
};

}  // namespace lyran
