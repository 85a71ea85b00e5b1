// SoundSource: the synth's sound as the setup dialog's sound source page sees it: the
// SoundFont it plays with, the choice of another, which the device loads beside the
// current one and takes at the next song, and the reverb and chorus switch. Called on
// the UI thread only; outcomes are handled there too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lyran {

struct SoundFontFacts {
  std::string path;     // CP932; empty when no SoundFont is in the synth
  std::string name;     // the file name (UTF-8), as the page shows it
  std::uintmax_t bytes = 0;
  int presets = 0;
};

// What became of a chosen SoundFont: loaded (facts), or refused (error, UTF-8).
struct SoundFontOutcome {
  std::string path;     // CP932, as chosen
  bool loaded = false;
  bool waiting = false;  // loaded and taken at the next song start
  SoundFontFacts facts;
  std::string error;
};

class SoundSource {
 public:
  virtual ~SoundSource() = default;

  // The outcome handler; runs on the UI thread, after the handler that chose returned.
  void SetSoundFontHandler(std::function<void(const SoundFontOutcome&)> handler) {
    outcomeHandler_ = std::move(handler);
  }

  // What the synth plays with now.
  virtual SoundFontFacts CurrentSoundFont() = 0;
  // A chosen SoundFont that is loading or waiting for the next song.
  virtual std::optional<std::string> NextSoundFont() const = 0;
  // Checks the file at once (throws DeviceError with the reason: nothing changes), then
  // loads it beside the current one; the outcome follows. A newer choice replaces an
  // older one that is still loading or waiting.
  virtual void SwitchSoundFont(const std::string& cp932Path) = 0;
  virtual void SetEffects(bool on) = 0;

 protected:
  void DeliverOutcome(const SoundFontOutcome& outcome) {
    if (outcomeHandler_) outcomeHandler_(outcome);
  }

 private:
  std::function<void(const SoundFontOutcome&)> outcomeHandler_;
};

}  // namespace lyran
