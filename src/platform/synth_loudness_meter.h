// The loudness of songs as the embedded synth plays them: each song's clean file (the
// program's own reader) rendered offline, as fast as the core allows, through a
// FluidSynth synth with the SoundFont and effects that play, and measured by EBU R128
// (libebur128, integrated loudness). A meter and its synth belong to the thread that
// made it; SynthLoudnessMeters makes one on each worker thread.
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fluid_library.h"
#include "platform/output_gain.h"
#include "player/loudness_meter.h"

namespace lyran {

// The sound to measure with.
struct MeterSound {
  std::string soundFont;   // UTF-8 path; empty: the first Debian GM SoundFont
  bool effects = true;     // reverb and chorus
};

class SynthLoudnessMeter final : public LoudnessMeter {
 public:
  // Throws DeviceError when FluidSynth, its synth or the SoundFont cannot be had.
  explicit SynthLoudnessMeter(const MeterSound& sound);
  ~SynthLoudnessMeter() override;

  // The device volume on the rendered sound before it is measured, as the synth's
  // output stage applies it; 0xFFFFFFFF (the synth's own level) unless set.
  void SetVolume(uint32_t volume) { gain_.SetVolume(volume); }

  SongLoudness Measure(const std::string& cp932Path, const std::atomic<bool>& cancel) override;
  // How much of the last song was rendered, in seconds of sound.
  double RenderedSeconds() const { return double(framesRendered_) / sampleRate_; }

 private:
  static int OnTick(void* data, int tick);

  FluidPtr<fluid_settings_t> settings_;
  FluidPtr<fluid_synth_t> synth_;
  double sampleRate_ = 44100;
  OutputGain gain_;
  std::vector<float> left_, right_, frames_;
  int64_t lastTick_ = 0;
  bool lastTickReached_ = false;
  int64_t framesRendered_ = 0;
};

class SynthLoudnessMeters final : public LoudnessMeters {
 public:
  // soundNow: the sound that plays, asked at each Prepare on the thread that calls it.
  // giveWay: the workers run below the priority of the rest of the program, so that
  // the music that plays meanwhile never waits for them.
  SynthLoudnessMeters(std::function<MeterSound()> soundNow, bool giveWay)
      : soundNow_(std::move(soundNow)), giveWay_(giveWay) {}

  void Prepare() override;
  std::unique_ptr<LoudnessMeter> MakeMeter() override;

 private:
  std::function<MeterSound()> soundNow_;
  bool giveWay_;
  MeterSound sound_;
};

}  // namespace lyran
