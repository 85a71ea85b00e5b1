// The program's playback device: one embedded FluidSynth synth for the program's life,
// playing one Standard MIDI File at a time through FluidSynth's own SMF player (handed the
// clean copy that the program's reader makes of the file), into the desktop's audio, a
// WAV file or a pulled buffer. It is the three parts of a device put together: the song
// clock with the device contract (song_clock.h), the synth as its event output
// (embedded_synth.h), and the output stage as its clock's driver (output_stage.h): the
// song moves as the synth renders. The output opens at Play, stays open while one file
// follows another, and closes once nothing has played for a moment; sound that the
// program cuts short fades out over a few milliseconds. Every method runs on the UI
// thread; the audio thread only posts back through the poster. A notice posted before the
// device is destroyed is dropped, never delivered into it. Where FluidSynth cannot be
// loaded the device makes nothing and every Open says why, while the program runs on.
#pragma once

#include <optional>
#include <string>

#include "platform/device_config.h"
#include "platform/embedded_synth.h"
#include "platform/event_output.h"
#include "platform/output_stage.h"
#include "platform/song_clock.h"
#include "platform/ui_post.h"
#include "player/sequencer_device.h"
#include "player/smf_reader.h"
#include "player/sound_source.h"

namespace lyran {

class FluidSequencer final : public SequencerDevice,
                             public SoundSource,
                             private EventOutput,
                             private StageSource {
 public:
  using Poster = lyran::Poster;

  FluidSequencer(const DeviceConfig& config, Poster post);
  ~FluidSequencer() override;
  FluidSequencer(const FluidSequencer&) = delete;
  FluidSequencer& operator=(const FluidSequencer&) = delete;

  void SetFileName(const std::string& cp932Path) override { clock_.SetFileName(cp932Path); }
  std::string FileName() const override { return clock_.FileName(); }
  void Open() override { clock_.Open(); }
  void Play() override { clock_.Play(); }
  void RequestNotice() override { clock_.RequestNotice(); }
  void Pause() override { clock_.Pause(); }
  void Stop() override { clock_.Stop(); }
  void Close() override { clock_.Close(); }
  DeviceMode Mode() const override { return clock_.Mode(); }

  // The output volume, which acts on every sink alike.
  OutputGain& Gain() { return stage_.Gain(); }
  bool SynthExists() const { return synth_.Exists(); }
  // True once the SoundFont's load has ended (well or not): Open then does not wait.
  bool SoundFontLoaded() const;
  // Runs on the UI thread, through the poster, once the SoundFont's load has ended (well
  // or not); set it before the posts are run. A device without a synth loads nothing.
  void SetLoadEndHandler(std::function<void()> handler) { loadEndHandler_ = std::move(handler); }
  // A Play is coming: the SoundFont's default instruments, which a synth that has not
  // played yet still has to load, start loading on a thread of their own.
  void GetReadyToPlay();
  int SampleRate() const { return synth_.SampleRate(); }
  // What plays, as the desktop's mixer names the program's stream (UTF-8).
  void SetOutputTitle(const std::string& utf8Title) { stage_.SetTitle(utf8Title); }
  // The audio output (driver, WAV writer, pulled sink) is open.
  bool OutputOpen() const { return stage_.Running(); }

  // With Output::Pull: renders `frames` samples and returns true while the output is
  // open; otherwise writes silence and returns false.
  bool Pull(float* left, float* right, int frames) { return stage_.Pull(left, right, frames); }
  // The open file's facts and its player's position in ticks.
  const SmfFacts& OpenFile() const { return clock_.OpenFile(); }
  int CurrentTick() const { return synth_.CurrentTick(); }
  // The name of the preset a channel (0-15) plays now; empty when it has none.
  std::string ChannelPresetName(int channel) const { return synth_.ChannelPresetName(channel); }

  // The sound source: a chosen SoundFont loads on the switch's thread and is taken at
  // the next Open, or at once when no file is open.
  SoundFontFacts CurrentSoundFont() override;
  std::optional<std::string> NextSoundFont() const override;
  void SwitchSoundFont(const std::string& cp932Path) override;
  void SetEffects(bool on) override;

 private:
  // The synth as the song clock's event output; UI thread, the render lock held.
  void Prepare() override;
  std::string Load(CleanSmf& song) override;
  void Unload() override;
  void Go(bool resume) override;
  void Halt(bool cut) override;
  bool Finished() const override { return synth_.Finished(); }
  // The synth applies a reset the moment it gets it.
  bool WaitsAfterSetup() const override { return false; }

  // What the output stage renders: the synth, moving the song's clock; the render lock held.
  bool Live() const override { return clock_.Live(); }
  int Chunk(int wanted) const override { return clock_.Step(wanted); }
  void Render(float* left, float* right, int frames) override;
  bool SongEnded() override { return clock_.EndIfFinished(); }
  bool Quiet() const override { return synth_.ActiveVoices() == 0; }

  DeviceError NoSynthError() const;
  void TakeSoundFont();
  bool SwitchReady() const;
  void SwitchLoaded(const std::string& path, const std::string& error, const SoundFontFacts& facts);

  Poster post_;
  std::optional<SoundFontFacts> current_;  // once a switch has taken place; UI thread
  std::function<void()> loadEndHandler_;   // UI thread
  // The load's end is posted from the load's thread, which the synth joins when it goes:
  // this token outlives that thread.
  AliveToken loadAlive_;
  // The three parts, in the order FluidSynth wants them made: the synth, then its audio
  // output, which goes first, then the clock that both serve.
  EmbeddedSynth synth_;
  OutputStage stage_;
  SongClock clock_;
  AliveToken alive_;  // the sound source's posts
};

}  // namespace lyran
