// The program's playback device: one embedded FluidSynth synth for the program's life,
// playing one Standard MIDI File at a time through FluidSynth's own SMF player (handed the
// clean copy that the program's reader makes of the file), into the
// desktop's audio, a WAV file or a pulled buffer. Nothing is rendered while no song
// plays. Every method runs on the UI thread; the audio thread only posts notices back
// through the poster, which runs a function later on the UI thread, in posting order, and
// must accept posts from any thread. A notice posted before the device is destroyed is
// dropped, never delivered into it.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio_sink.h"
#include "platform/device_config.h"
#include "platform/output_gain.h"
#include "player/sequencer_device.h"
#include "player/smf_reader.h"

namespace lyran {

class PullSink;
class SoundFontLoad;

class FluidSequencer final : public SequencerDevice, private RenderSource {
 public:
  using Poster = std::function<void(std::function<void()>)>;

  FluidSequencer(const DeviceConfig& config, Poster post);
  ~FluidSequencer() override;
  FluidSequencer(const FluidSequencer&) = delete;
  FluidSequencer& operator=(const FluidSequencer&) = delete;

  void SetFileName(const std::string& cp932Path) override { fileName_ = cp932Path; }
  std::string FileName() const override { return fileName_; }
  void Open() override;
  void Play() override;
  void RequestNotice() override;
  void Pause() override;
  void Stop() override;
  void Close() override;
  DeviceMode Mode() const override { return mode_.load(); }

  // The output volume, which acts on every sink alike.
  OutputGain& Gain() { return gain_; }
  bool SynthExists() const { return synth_ != nullptr; }
  int SampleRate() const { return sampleRate_; }

  // With Output::Pull: renders `frames` samples and returns true while a song plays;
  // otherwise writes silence and returns false.
  bool Pull(float* left, float* right, int frames);
  // The open file's facts and its player's position in ticks.
  const SmfFacts& OpenFile() const { return facts_; }
  int CurrentTick() const { return tick_.load(); }

 private:
  void RenderAudio(float* left, float* right, int frames) override;
  static int OnTick(void* data, int tick);
  void EndOfSong();
  void ReleaseOutputAfterEnd(uint64_t generation);

  void RequireOpen() const;
  void Halt(DeviceMode mode);
  void Silence();
  void PostNotice();
  void MakeSink(const DeviceConfig& config);

  Poster post_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // read and cleared on the UI thread
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int sampleRate_ = 44100;
  std::unique_ptr<SoundFontLoad> soundFont_;
  OutputGain gain_;
  std::unique_ptr<AudioSink> sink_;
  PullSink* pull_ = nullptr;

  std::string fileName_;
  fluid_player_t* player_ = nullptr;   // replaced only while nothing renders
  SmfFacts facts_;

  // Shared with the audio thread.
  std::atomic<DeviceMode> mode_{DeviceMode::NotOpen};
  std::atomic<uint64_t> generation_{0};   // counts Opens and Closes
  std::atomic<bool> armed_{false};        // a completion notice is requested
  std::atomic<bool> endSeen_{false};      // this play ran to its end
  std::atomic<bool> lastTickReached_{false};
  std::atomic<int64_t> lastTick_{0};
  std::atomic<int> tick_{0};
};

}  // namespace lyran
