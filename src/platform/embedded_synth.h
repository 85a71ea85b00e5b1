// The embedded synth: FluidSynth's settings, its synth with the SoundFont that loads on a
// thread of its own (and, once another is chosen, the switch that loads that one), and
// the player of the open song, handed the program's clean copy of the file. Each handle
// is held with its deleter, and FluidSynth's rules for their lifetimes follow from the
// order of the declarations: the settings outlive all made from them; the switch (with
// its loader synth) outlives the synth, which plays samples of SoundFonts the loader
// read; the SoundFont's load (threads on the synth), then the player, go before the synth.
// The audio output made from the settings belongs to the device's output stage, which
// the device declares after this, so that it goes first. Where FluidSynth cannot be
// loaded nothing is made, and LoadError says why.
//
// Threads: the UI thread, holding the device's render lock wherever the song or the sound
// changes (Load to SetEffects, a SoundFont's hand-over); Write, Finished and ActiveVoices
// on the render thread with the lock held; CurrentTick from any thread.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/device_config.h"
#include "platform/fluid_library.h"
#include "platform/sound_font_switch.h"

namespace lyran {

class SoundFontLoad;

class EmbeddedSynth {
 public:
  // `loadEnded` runs on the SoundFont load's thread once the first SoundFont's load has
  // ended, well or not; never when FluidSynth or its synth could not be made.
  explicit EmbeddedSynth(const DeviceConfig& config, std::function<void()> loadEnded = {});
  ~EmbeddedSynth();
  EmbeddedSynth(const EmbeddedSynth&) = delete;
  EmbeddedSynth& operator=(const EmbeddedSynth&) = delete;

  bool Exists() const { return synth_ != nullptr; }
  // Why FluidSynth could not be loaded; empty when it was.
  const std::string& LoadError() const { return loadError_; }
  // Null when FluidSynth could not be loaded.
  fluid_settings_t* Settings() const { return settings_.get(); }
  fluid_synth_t* Synth() const { return synth_.get(); }
  int SampleRate() const { return sampleRate_; }

  // The SoundFont the synth started with; null without a synth.
  SoundFontLoad* FirstSoundFont() const { return soundFont_.get(); }
  // The switch, once a SoundFont was chosen; made by the first choice.
  SoundFontSwitch* Switch() const { return switch_.get(); }
  SoundFontSwitch& MakeSwitch(SoundFontSwitch::Poster post, SoundFontSwitch::Done done);

  // A player for the song's clean file whose last event lies at `lastTick`; returns why
  // the player refuses it, or nothing.
  std::string Load(const std::string& smf, int64_t lastTick);
  void Unload();
  // The player goes on from where it halted.
  void StartPlayer();
  // The player halts where it is.
  void StopPlayer();
  // Every sound off at once, the pedals up: nothing of the song hangs on.
  void Silence();
  void SetEffects(bool on);

  void Write(float* left, float* right, int frames);
  // The player has played the song's last event, or gave up on the file.
  bool Finished() const;
  int ActiveVoices() const;

  int CurrentTick() const { return tick_.load(); }
  // The name of the preset a channel (0-15) plays now; empty when it has none.
  std::string ChannelPresetName(int channel) const;

 private:
  static int OnTick(void* data, int tick);

  std::string loadError_;
  int sampleRate_ = 44100;
  FluidPtr<fluid_settings_t> settings_;
  std::unique_ptr<SoundFontSwitch> switch_;
  FluidPtr<fluid_synth_t> synth_;
  FluidPtr<fluid_player_t> player_;
  std::unique_ptr<SoundFontLoad> soundFont_;

  // The open song's progress, with the render lock held; the tick also read without it.
  int64_t lastTick_ = 0;
  bool lastTickReached_ = false;
  bool playing_ = false;               // between StartPlayer and StopPlayer
  std::atomic<int> tick_{0};
};

}  // namespace lyran
