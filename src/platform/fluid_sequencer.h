// The program's playback device: one embedded FluidSynth synth for the program's life,
// playing one Standard MIDI File at a time through FluidSynth's own SMF player (handed the
// clean copy that the program's reader makes of the file), into the desktop's audio, a
// WAV file or a pulled buffer. The output opens at Play, stays open while one file
// follows another, and closes once nothing has played for a moment, so that nothing is
// rendered while no song plays. Sound that the program cuts short fades out over a few
// milliseconds instead. Every method runs on the UI thread; the audio thread only posts
// back through the poster, which runs a function later on the UI thread, in posting
// order, and must accept posts from any thread. A notice posted before the device is
// destroyed is dropped, never delivered into it. FluidSynth itself is loaded when the
// first device is made; where it cannot be, the device makes nothing and every Open says
// why, while the rest of the program runs on.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_sink.h"
#include "platform/device_config.h"
#include "platform/output_fade.h"
#include "platform/output_gain.h"
#include "player/sequencer_device.h"
#include "player/smf_reader.h"
#include "player/sound_source.h"

namespace lyran {

class PullSink;
class SoundFontLoad;
class SoundFontSwitch;

class FluidSequencer final : public SequencerDevice, public SoundSource, private RenderSource {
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
  // True once the SoundFont's load has ended (well or not): Open then does not wait.
  bool SoundFontLoaded() const;
  // Runs on the UI thread, through the poster, once the SoundFont's load has ended (well
  // or not); set it before the posts are run. A device without a synth loads nothing.
  void SetLoadEndHandler(std::function<void()> handler) { loadEndHandler_ = std::move(handler); }
  // A Play is coming: the SoundFont's default instruments, which a synth that has not
  // played yet still has to load, start loading on a thread of their own.
  void GetReadyToPlay();
  int SampleRate() const { return sampleRate_; }
  // The audio output (driver, WAV writer, pulled sink) is open.
  bool OutputOpen() const;

  // With Output::Pull: renders `frames` samples and returns true while the output is
  // open; otherwise writes silence and returns false.
  bool Pull(float* left, float* right, int frames);
  // The open file's facts and its player's position in ticks.
  const SmfFacts& OpenFile() const { return facts_; }
  int CurrentTick() const { return tick_.load(); }
  // The name of the preset a channel (0-15) plays now; empty when it has none.
  std::string ChannelPresetName(int channel) const;

  // The sound source: a chosen SoundFont loads on the switch's thread and is taken at
  // the next Open, or at once when no file is open.
  SoundFontFacts CurrentSoundFont() override;
  std::optional<std::string> NextSoundFont() const override;
  void SwitchSoundFont(const std::string& cp932Path) override;
  void SetEffects(bool on) override;

 private:
  // Audio thread, or the puller.
  void RenderAudio(float* left, float* right, int frames) override;
  int TakeFaded(float* left, float* right, int frames);
  int LiveChunk(int wanted) const;
  int RenderLive(float* left, float* right, int frames);
  void WatchIdleOutput(int frames, float peak);
  static int OnTick(void* data, int tick);
  void EndOfSong();

  // UI thread; the ones that touch the synth hold renderMutex_.
  void RequireOpen() const;
  DeviceError NoSynthError() const;
  void Halt(DeviceMode mode);
  void FadeOut();
  void Silence();
  void PostNotice();
  void MakeSink(const DeviceConfig& config);
  void ReleaseOutput(uint64_t epoch);
  void CloseOutput();
  void DrainOutput();
  void TakeSoundFont();
  SoundFontSwitch& Switch();
  bool SwitchReady() const;
  void SwitchLoaded(const std::string& path, const std::string& error, const SoundFontFacts& facts);

  Poster post_;
  std::function<void()> loadEndHandler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // read and cleared on the UI thread
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  std::string synthError_;                // why FluidSynth could not be loaded
  int sampleRate_ = 44100;
  std::unique_ptr<SoundFontLoad> soundFont_;
  std::unique_ptr<SoundFontSwitch> switch_;   // made by the first switch; deleted after synth_: see its header
  std::optional<SoundFontFacts> current_;     // once a switch has taken place
  OutputGain gain_;
  std::unique_ptr<AudioSink> sink_;
  PullSink* pull_ = nullptr;
  bool realTime_ = true;                  // a sink that plays at the clock's pace
  int bufferFrames_ = 0;                  // audio the output holds ahead of the listener
  std::chrono::microseconds handoverWait_{0};

  std::string fileName_;
  fluid_player_t* player_ = nullptr;   // replaced only under renderMutex_
  SmfFacts facts_;

  // Shared with the audio thread. The synth, the player, the fade and the faded blocks
  // waiting to go out are touched only under renderMutex_.
  std::mutex renderMutex_;
  std::condition_variable handover_;     // Play, or the output closing, while the audio thread waits
  std::condition_variable drained_;      // the audio thread sent frames out
  OutputFade fade_;
  std::vector<float> fadedLeft_, fadedRight_;
  std::size_t fadedSent_ = 0;
  float lastPeak_ = 0.0f;                // of the last block rendered, after the fade
  bool awaitingNext_ = false;            // a song just ended: give the UI thread a moment
  bool closing_ = false;
  uint64_t framesSent_ = 0;
  int64_t playedFrames_ = 0;             // of the open file, while it played
  int64_t idleFrames_ = 0, silentFrames_ = 0;
  bool releasePosted_ = false;
  uint64_t playEpoch_ = 0;               // counts Plays

  std::atomic<DeviceMode> mode_{DeviceMode::NotOpen};
  std::atomic<bool> armed_{false};        // a completion notice is requested
  std::atomic<bool> endSeen_{false};      // this play ran to its end
  std::atomic<bool> lastTickReached_{false};
  std::atomic<int64_t> lastTick_{0};
  std::atomic<int> tick_{0};
};

}  // namespace lyran
