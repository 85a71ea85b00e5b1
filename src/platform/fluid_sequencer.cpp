#include "platform/fluid_sequencer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/cp932.h"
#include "core/file_system.h"
#include "platform/fluid_driver_sink.h"
#include "platform/fluid_library.h"
#include "platform/freed_memory.h"
#include "platform/pull_sink.h"
#include "platform/roland_mode_set.h"
#include "platform/sound_font_file.h"
#include "platform/sound_font_load.h"
#include "platform/sound_font_switch.h"
#include "platform/wav_file_sink.h"

namespace lyran {
namespace {

// Larger files are not songs; reading them whole would only cost memory.
constexpr std::uintmax_t kMaxSongBytes = 64u << 20;
constexpr int kChannels = 16;
// The synth renders 64 frames at a time; near a song's end the device follows it block by
// block, so that the end is seen within 1.5 ms wherever it falls in the driver's period.
constexpr int kChunk = 64;
// Farther than this from the song's last event (by its tempo map) the device renders the
// driver's whole request at once, which costs the synth less.
constexpr double kNearEndSeconds = 0.25;
// Below this peak the output is inaudible and may stop without a fade (-80 dBFS).
constexpr float kInaudible = 1e-4f;
// With no voice left, a reverb tail below this peak has ended (-60 dBFS): it fades out.
constexpr float kTailEnd = 1e-3f;
// Sound left ringing after the last play (a held note of a broken song) fades out then.
constexpr double kMaxTailSeconds = 3.0;
// Silence the output sends beyond its own buffer before it closes.
constexpr int kCloseMarginFrames = 2048;
// How long the audio thread may wait, after a song's end, for the next file to start:
// with a server, never more than half of the one period it still holds then, so that it
// cannot run dry; the WAV writer cannot run dry at all.
constexpr std::chrono::microseconds kMaxHandoverWait{25000};
constexpr std::chrono::microseconds kWavHandoverWait{100000};

// The device's error for a song file: its name and why it cannot be opened.
DeviceError SongFileError(const std::string& cp932Path, const std::string& reason) {
  return DeviceError("ＭＩＤＩファイル「" + Cp932ToUtf8(cp932Path) + "」を開けません: " + reason);
}

std::string ReadSongFile(const std::string& cp932Path) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFileUpTo(cp932Path, kMaxSongBytes);
  } catch (const FileReadError& e) {
    throw SongFileError(cp932Path, e.Reason());
  }
  if (!bytes) throw SongFileError(cp932Path, "ＭＩＤＩファイルとしては大きすぎます");
  return std::move(*bytes);
}

}  // namespace

FluidSequencer::FluidSequencer(const DeviceConfig& config, Poster post) : post_(std::move(post)) {
  // Without FluidSynth the program still runs: nothing is made, and Open says why.
  const FluidLibrary* fluid = nullptr;
  try {
    fluid = &Fluid();
  } catch (const DeviceError& e) {
    synthError_ = e.what();
    return;
  }
  settings_ = fluid->new_fluid_settings();
  // The player would reset the synth at the end of every file, undoing the reset signal
  // file's SysEx before the song it prepares.
  fluid->fluid_settings_setint(settings_, "player.reset-synth", 0);
  // Samples load when a song first selects an instrument: with FluidR3 the program stays
  // about 120 MB smaller, and the load falls in a song's first block, before its first note.
  fluid->fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  // The Roland modules' own device number, which the reset signal files and songs address:
  // with 2.3.1's default of 0 the synth ignores their GS reset and stays in GM mode.
  fluid->fluid_settings_setint(settings_, "synth.device-id", 0x10);
  fluid->fluid_settings_setint(settings_, "audio.period-size", config.periodSize);
  fluid->fluid_settings_setint(settings_, "audio.periods", config.periods);
  if (config.output == DeviceConfig::Output::Driver && !config.audioDriver.empty()) {
    fluid->fluid_settings_setstr(settings_, "audio.driver", config.audioDriver.c_str());
  }
  double rate = 44100;
  fluid->fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
  sampleRate_ = int(rate);
  synth_ = fluid->new_fluid_synth(settings_);
  if (synth_) {
    soundFont_ = std::make_unique<SoundFontLoad>(synth_, ChooseSoundFont(config.soundFont), [this, alive = alive_] {
      post_([this, alive] {
        if (*alive && loadEndHandler_) loadEndHandler_();
      });
    });
  }
  if (synth_) SetEffects(config.effects);
  MakeSink(config);
}

FluidSequencer::~FluidSequencer() {
  *alive_ = false;
  if (OutputOpen()) {
    {
      std::lock_guard lock(renderMutex_);
      FadeOut();
      if (player_) Fluid().fluid_player_stop(player_);
      Silence();
      mode_ = DeviceMode::NotOpen;
    }
    DrainOutput();
    CloseOutput();
  }
  sink_.reset();
  soundFont_.reset();
  if (player_) Fluid().delete_fluid_player(player_);
  if (synth_) Fluid().delete_fluid_synth(synth_);
  switch_.reset();
  if (settings_) Fluid().delete_fluid_settings(settings_);
}

void FluidSequencer::MakeSink(const DeviceConfig& config) {
  RenderSource& source = *this;
  switch (config.output) {
    case DeviceConfig::Output::Driver: {
      sink_ = std::make_unique<FluidDriverSink>(settings_, source, config.bufferError);
      bufferFrames_ = config.periodSize * config.periods;
      // JACK and SDL call back on the server's own clock: they must never wait. The
      // others (PulseAudio, ALSA, OSS; ALSA when none is named) write from a thread of
      // their own while the server still holds at least one period.
      const bool mayWait = config.audioDriver != "jack" && config.audioDriver != "sdl2";
      const auto half = std::chrono::microseconds(int64_t(config.periodSize) * 1000000 / (2 * sampleRate_));
      if (mayWait) handoverWait_ = std::min(kMaxHandoverWait, half);
      break;
    }
    case DeviceConfig::Output::WavFile:
      // Our own writer: 2.3.1's new_fluid_audio_driver2 returns NULL for its file driver.
      sink_ = std::make_unique<WavFileSink>(config.audioFile, sampleRate_, source);
      bufferFrames_ = WavFileSink::kBlockFrames;
      handoverWait_ = kWavHandoverWait;
      break;
    case DeviceConfig::Output::Pull: {
      auto pull = std::make_unique<PullSink>(source);
      pull_ = pull.get();
      sink_ = std::move(pull);
      realTime_ = false;
      break;
    }
  }
}

bool FluidSequencer::SoundFontLoaded() const { return !soundFont_ || soundFont_->Done(); }

void FluidSequencer::GetReadyToPlay() {
  if (soundFont_) soundFont_->SelectInstrumentsAhead();
}

void FluidSequencer::Open() {
  Close();
  if (!synth_) throw NoSynthError();
  TakeSoundFont();
  CleanSmf song;
  try {
    song = ReadStandardMidiFile(ReadSongFile(fileName_));
  } catch (const SmfUnplayable& e) {
    throw SongFileError(fileName_, e.what());
  }
  // The player copies the clean file; it never sees the file as it lies on disk.
  MapModeSetToGsReset(song.bytes);
  std::lock_guard lock(renderMutex_);  // the player joins the synth's timers
  fluid_player_t* player = Fluid().new_fluid_player(synth_);
  if (!player || Fluid().fluid_player_add_mem(player, song.bytes.data(), song.bytes.size()) != FLUID_OK) {
    if (player) Fluid().delete_fluid_player(player);
    throw SongFileError(fileName_, "シンセサイザのプレーヤが受け付けません");
  }
  Fluid().fluid_player_set_tick_callback(player, &FluidSequencer::OnTick, this);
  player_ = player;
  facts_ = song.facts;
  lastTick_ = song.facts.lastTick;
  lastTickReached_ = false;
  endSeen_ = false;
  tick_ = 0;
  playedFrames_ = 0;
  mode_ = DeviceMode::Stopped;
}

void FluidSequencer::Play() {
  RequireOpen();
  const DeviceMode before = mode_.load();
  if (before == DeviceMode::Playing) return;
  endSeen_ = false;
  if (lastTickReached_) {
    // The song already played to its end: the play ends at once (2.3.1's player would
    // start the file over).
    mode_ = DeviceMode::Stopped;
    endSeen_ = true;
    if (armed_.exchange(false)) PostNotice();
    return;
  }
  {
    std::lock_guard lock(renderMutex_);
    if (before != DeviceMode::Paused) {
      // A new file: what still sounds of the last one fades out, and nothing of it hangs on.
      if (lastPeak_ > kInaudible) FadeOut();
      Silence();
    }
    fade_.Rise();
    Fluid().fluid_player_play(player_);
    mode_ = DeviceMode::Playing;
    ++playEpoch_;
    idleFrames_ = silentFrames_ = 0;
    releasePosted_ = false;
  }
  handover_.notify_all();
  try {
    sink_->Start();
  } catch (...) {
    std::lock_guard lock(renderMutex_);
    Fluid().fluid_player_stop(player_);
    mode_ = before;
    throw;
  }
  // Continuing after Pause asks for the notice of the continued play.
  if (before == DeviceMode::Paused) RequestNotice();
}

void FluidSequencer::RequestNotice() {
  if (mode_ == DeviceMode::NotOpen) return;
  armed_ = true;
  // The play may have ended before the request; the end then did not post.
  if (endSeen_ && armed_.exchange(false)) PostNotice();
}

void FluidSequencer::Pause() {
  RequireOpen();
  Halt(DeviceMode::Paused);
}

void FluidSequencer::Stop() {
  RequireOpen();
  Halt(DeviceMode::Stopped);
}

// A song that ended by itself keeps ringing as it was written; the next Play fades out
// what is left of it, or it rings out and the output closes.
void FluidSequencer::Close() {
  if (mode_ == DeviceMode::NotOpen) return;
  if (mode_ == DeviceMode::Playing) {
    Halt(DeviceMode::NotOpen);
  } else {
    mode_ = DeviceMode::NotOpen;
    endSeen_ = false;
    if (armed_.exchange(false)) PostNotice();
  }
  std::lock_guard lock(renderMutex_);
  Fluid().delete_fluid_player(player_);
  player_ = nullptr;
  facts_ = {};
}

bool FluidSequencer::OutputOpen() const { return sink_ && sink_->Running(); }

bool FluidSequencer::Pull(float* left, float* right, int frames) {
  if (pull_) return pull_->Pull(left, right, frames);
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  return false;
}

std::string FluidSequencer::ChannelPresetName(int channel) const {
  fluid_preset_t* preset = synth_ ? Fluid().fluid_synth_get_channel_preset(synth_, channel) : nullptr;
  return preset ? Fluid().fluid_preset_get_name(preset) : "";
}

// The switch, with its loader synth and thread, comes with the first SoundFont chosen
// while the program runs: most runs never choose one, and it costs memory from the start.
SoundFontSwitch& FluidSequencer::Switch() {
  if (!switch_) {
    switch_ = std::make_unique<SoundFontSwitch>(
        [post = post_, alive = alive_](std::function<void()> fn) {
          post([alive, fn = std::move(fn)] {
            if (*alive) fn();
          });
        },
        [this](const std::string& path, const std::string& error, const SoundFontFacts& facts) {
          SwitchLoaded(path, error, facts);
        });
  }
  return *switch_;
}

bool FluidSequencer::SwitchReady() const { return switch_ && switch_->Ready(); }

// A SoundFont chosen while a song played is taken here, before the next file opens.
void FluidSequencer::TakeSoundFont() {
  const std::string& error = soundFont_->Wait();
  if (SwitchReady()) {
    {
      std::lock_guard lock(renderMutex_);
      current_ = switch_->HandOver(synth_);
    }
    SoundFontOutcome outcome{current_->path, true, false, *current_, ""};
    post_([this, alive = alive_, outcome] {
      if (*alive) DeliverOutcome(outcome);
    });
  }
  if (Fluid().fluid_synth_sfcount(synth_) == 0) throw DeviceError(error.empty() ? "SoundFont が読み込まれていません。" : error);
}

SoundFontFacts FluidSequencer::CurrentSoundFont() {
  if (current_) return *current_;
  if (!soundFont_) return {};
  soundFont_->Wait();
  return soundFont_->Facts();
}

std::optional<std::string> FluidSequencer::NextSoundFont() const {
  std::optional<std::string> chosen = switch_ ? switch_->Chosen() : std::nullopt;
  if (!chosen) return std::nullopt;
  return Utf8ToCp932(*chosen).value_or(*chosen);
}

void FluidSequencer::SwitchSoundFont(const std::string& cp932Path) {
  if (!synth_) throw NoSynthError();
  const std::string path = FsPath(cp932Path).string();
  if (std::string problem = SoundFontFileProblem(path); !problem.empty()) throw DeviceError(problem);
  Switch().Load(path);
}

void FluidSequencer::SwitchLoaded(const std::string& path, const std::string& error,
                                     const SoundFontFacts& facts) {
  SoundFontOutcome outcome;
  outcome.path = Utf8ToCp932(path).value_or("");
  if (!error.empty()) {
    outcome.error = error;
    return DeliverOutcome(outcome);
  }
  outcome.loaded = true;
  outcome.facts = facts;
  // A song start may have taken it already, between the load and this notice.
  if (SwitchReady() && mode_ == DeviceMode::NotOpen) {
    soundFont_->Wait();
    {
      std::lock_guard lock(renderMutex_);
      current_ = switch_->HandOver(synth_);
    }
    // Nothing plays, so the synth let the old SoundFont go at once: its memory goes back too.
    ReturnFreedMemory();
  }
  outcome.waiting = SwitchReady();
  DeliverOutcome(outcome);
}

void FluidSequencer::SetEffects(bool on) {
  if (!synth_) return;
  std::lock_guard lock(renderMutex_);
  Fluid().fluid_synth_reverb_on(synth_, -1, on ? 1 : 0);
  Fluid().fluid_synth_chorus_on(synth_, -1, on ? 1 : 0);
}

DeviceError FluidSequencer::NoSynthError() const {
  std::string text = "ＭＩＤＩシンセサイザを起動できませんでした";
  if (!synthError_.empty()) text += "\n" + synthError_;
  return DeviceError(text);
}

void FluidSequencer::RequireOpen() const {
  if (mode_ == DeviceMode::NotOpen) throw NotOpenError();
}

// The player halts where it is and the sound fades out over a few milliseconds; the
// output stays open, in case the next file follows at once.
void FluidSequencer::Halt(DeviceMode mode) {
  {
    std::lock_guard lock(renderMutex_);
    if (mode_ == DeviceMode::Playing && lastPeak_ > kInaudible) FadeOut();
    Fluid().fluid_player_stop(player_);  // 2.3.1: this pauses without rewinding, but reports DONE
    Silence();
    mode_ = mode;
  }
  endSeen_ = false;
  if (armed_.exchange(false)) PostNotice();
}

// Renders the next few milliseconds here and now, falling to silence, for the output to
// send before anything else: when this returns, the synth may be silenced at once.
void FluidSequencer::FadeOut() {
  if (!OutputOpen() || fade_.Silent()) return;
  const std::size_t at = fadedLeft_.size();
  fadedLeft_.resize(at + OutputFade::kFrames);
  fadedRight_.resize(at + OutputFade::kFrames);
  float* left = fadedLeft_.data() + at;
  float* right = fadedRight_.data() + at;
  Fluid().fluid_synth_write_float(synth_, OutputFade::kFrames, left, 0, 1, right, 0, 1);
  if (mode_ == DeviceMode::Playing) playedFrames_ += OutputFade::kFrames;
  fade_.Fall();
  fade_.Apply(left, right, OutputFade::kFrames);
  lastPeak_ = 0.0f;
}

void FluidSequencer::Silence() {
  Fluid().fluid_synth_all_sounds_off(synth_, -1);
  for (int channel = 0; channel < kChannels; ++channel) {
    Fluid().fluid_synth_cc(synth_, channel, 64, 0);  // sustain
    Fluid().fluid_synth_cc(synth_, channel, 66, 0);  // sostenuto
  }
}

void FluidSequencer::PostNotice() {
  post_([this, alive = alive_] {
    if (*alive) DeliverNotice();
  });
}

// Nothing played since the output went silent: it closes, unless a Play came first.
void FluidSequencer::ReleaseOutput(uint64_t epoch) {
  if (epoch != playEpoch_ || mode_ == DeviceMode::Playing) return;
  CloseOutput();
}

void FluidSequencer::CloseOutput() {
  {
    std::lock_guard lock(renderMutex_);
    closing_ = true;
  }
  handover_.notify_all();
  sink_->Stop();
  std::lock_guard lock(renderMutex_);
  closing_ = false;
  awaitingNext_ = false;
  fadedLeft_.clear();
  fadedRight_.clear();
  fadedSent_ = 0;
  lastPeak_ = 0.0f;
  idleFrames_ = silentFrames_ = 0;
  releasePosted_ = false;
}

// Waits until the output has sent the fade and enough silence after it to push the fade
// through its own buffer to the listener.
void FluidSequencer::DrainOutput() {
  if (!realTime_) return;
  std::unique_lock lock(renderMutex_);
  const uint64_t target = framesSent_ + (fadedLeft_.size() - fadedSent_) + uint64_t(bufferFrames_) + kCloseMarginFrames;
  drained_.wait_for(lock, std::chrono::seconds(1), [&] { return framesSent_ >= target; });
}

// Audio thread, like everything up to the posts.
void FluidSequencer::RenderAudio(float* left, float* right, int frames) {
  int done = 0;
  while (done < frames) {
    std::unique_lock lock(renderMutex_);
    if (awaitingNext_) {
      // The song has just ended and the UI thread is starting the next file: waiting a
      // moment here keeps the silence between the songs as short as the change itself.
      handover_.wait_for(lock, handoverWait_, [this] { return mode_ == DeviceMode::Playing || closing_; });
      awaitingNext_ = false;
    }
    int n = TakeFaded(left + done, right + done, frames - done);
    if (n == 0) n = RenderLive(left + done, right + done, LiveChunk(frames - done));
    done += n;
    framesSent_ += uint64_t(n);
  }
  gain_.Apply(left, right, frames);
  drained_.notify_all();
}

int FluidSequencer::TakeFaded(float* left, float* right, int frames) {
  const std::size_t waiting = fadedLeft_.size() - fadedSent_;
  if (waiting == 0) return 0;
  const int n = int(std::min<std::size_t>(waiting, std::size_t(frames)));
  std::copy_n(fadedLeft_.data() + fadedSent_, n, left);
  std::copy_n(fadedRight_.data() + fadedSent_, n, right);
  fadedSent_ += std::size_t(n);
  if (fadedSent_ == fadedLeft_.size()) {
    fadedLeft_.clear();
    fadedRight_.clear();
    fadedSent_ = 0;
  }
  return n;
}

int FluidSequencer::LiveChunk(int wanted) const {
  if (mode_ != DeviceMode::Playing) return wanted;
  const double left = facts_.lastEventSeconds - double(playedFrames_) / sampleRate_;
  return left > double(wanted) / sampleRate_ + kNearEndSeconds ? wanted : std::min(kChunk, wanted);
}

int FluidSequencer::RenderLive(float* left, float* right, int frames) {
  const FluidLibrary& fluid = Fluid();
  fluid.fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
  if (mode_ == DeviceMode::Playing) playedFrames_ += frames;
  fade_.Apply(left, right, frames);
  float peak = 0.0f;
  for (int i = 0; i < frames; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
  lastPeak_ = peak;
  if (mode_ != DeviceMode::Playing) {
    WatchIdleOutput(frames, peak);
  } else if (lastTickReached_ || fluid.fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
    EndOfSong();
  }
  return frames;
}

// Nothing plays: what still rings rings out, then fades; once the output has sent its
// buffer's worth of silence after that, the UI thread is asked to close it.
void FluidSequencer::WatchIdleOutput(int frames, float peak) {
  idleFrames_ += frames;
  if (!fade_.Falling()) {
    const bool rangOut = peak < kTailEnd && Fluid().fluid_synth_get_active_voice_count(synth_) == 0;
    if (rangOut || idleFrames_ >= int64_t(kMaxTailSeconds * sampleRate_)) fade_.Fall();
  }
  if (!fade_.Silent()) {
    silentFrames_ = 0;
    return;
  }
  silentFrames_ += frames;
  if (releasePosted_ || silentFrames_ < bufferFrames_ + kCloseMarginFrames) return;
  releasePosted_ = true;
  post_([this, alive = alive_, epoch = playEpoch_] {
    if (*alive) ReleaseOutput(epoch);
  });
}

int FluidSequencer::OnTick(void* data, int tick) {
  auto* self = static_cast<FluidSequencer*>(data);
  self->tick_ = tick;
  if (tick >= self->lastTick_) self->lastTickReached_ = true;
  return FLUID_OK;
}

// The song's last event has played (or the player gave up on the file): the play ends
// here, not after 2.3.1's end-of-file tail (pedals released, every voice faded, then two
// more seconds), which would be dead air between songs.
void FluidSequencer::EndOfSong() {
  DeviceMode playing = DeviceMode::Playing;
  if (!mode_.compare_exchange_strong(playing, DeviceMode::Stopped)) return;
  lastTickReached_ = true;
  endSeen_ = true;
  if (armed_.exchange(false)) PostNotice();
  awaitingNext_ = handoverWait_.count() > 0;
}

}  // namespace lyran
