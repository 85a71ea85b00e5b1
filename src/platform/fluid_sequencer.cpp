#include "platform/fluid_sequencer.h"

#include <filesystem>
#include <fstream>

#include "core/cp932.h"
#include "core/file_system.h"
#include "platform/fluid_driver_sink.h"
#include "platform/pull_sink.h"
#include "platform/sound_font_load.h"
#include "platform/wav_file_sink.h"

namespace lyran {
namespace {

// Larger files are not songs; reading them whole would only cost memory.
constexpr std::uintmax_t kMaxSongBytes = 64u << 20;
constexpr int kChannels = 16;

// The device's error for a song file: its name and why it cannot be opened.
DeviceError SongFileError(const std::string& cp932Path, const std::string& reason) {
  return DeviceError("ＭＩＤＩファイル「" + Cp932ToUtf8(cp932Path) + "」を開けません: " + reason);
}

std::string ReadSongFile(const std::string& cp932Path) {
  const std::filesystem::path path = FsPath(cp932Path);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw SongFileError(cp932Path, SystemErrorText(error.value()));
  if (size > kMaxSongBytes) throw SongFileError(cp932Path, "ＭＩＤＩファイルとしては大きすぎます");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), std::streamsize(size))) throw SongFileError(cp932Path, "読み込めません");
  return bytes;
}

}  // namespace

FluidSequencer::FluidSequencer(const DeviceConfig& config, Poster post) : post_(std::move(post)) {
  settings_ = new_fluid_settings();
  // The player would reset the synth at the end of every file, undoing the reset signal
  // file's SysEx before the song it prepares.
  fluid_settings_setint(settings_, "player.reset-synth", 0);
  // Samples load when a song first selects an instrument: with FluidR3 the program stays
  // about 120 MB smaller, and the load falls in a song's first block, before its first note.
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  if (config.output == DeviceConfig::Output::Driver && !config.audioDriver.empty()) {
    fluid_settings_setstr(settings_, "audio.driver", config.audioDriver.c_str());
  }
  double rate = 44100;
  fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
  sampleRate_ = int(rate);
  synth_ = new_fluid_synth(settings_);
  if (synth_) soundFont_ = std::make_unique<SoundFontLoad>(synth_, ChooseSoundFont(config.soundFont));
  MakeSink(config);
}

FluidSequencer::~FluidSequencer() {
  *alive_ = false;
  sink_.reset();
  soundFont_.reset();
  if (player_) delete_fluid_player(player_);
  if (synth_) delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void FluidSequencer::MakeSink(const DeviceConfig& config) {
  RenderSource& source = *this;
  switch (config.output) {
    case DeviceConfig::Output::Driver:
      sink_ = std::make_unique<FluidDriverSink>(settings_, source);
      break;
    case DeviceConfig::Output::WavFile:
      // Our own writer: 2.3.1's new_fluid_audio_driver2 returns NULL for its file driver.
      sink_ = std::make_unique<WavFileSink>(config.audioFile, sampleRate_, source);
      break;
    case DeviceConfig::Output::Pull: {
      auto pull = std::make_unique<PullSink>(source);
      pull_ = pull.get();
      sink_ = std::move(pull);
      break;
    }
  }
}

void FluidSequencer::Open() {
  Close();
  if (!synth_) throw DeviceError("ＭＩＤＩシンセサイザを起動できませんでした");
  if (const std::string& error = soundFont_->Wait(); !error.empty()) throw DeviceError(error);
  CleanSmf song;
  try {
    song = ReadStandardMidiFile(ReadSongFile(fileName_));
  } catch (const SmfUnplayable& e) {
    throw SongFileError(fileName_, e.what());
  }
  // The player copies the clean file; it never sees the file as it lies on disk.
  fluid_player_t* player = new_fluid_player(synth_);
  if (!player || fluid_player_add_mem(player, song.bytes.data(), song.bytes.size()) != FLUID_OK) {
    if (player) delete_fluid_player(player);
    throw SongFileError(fileName_, "シンセサイザのプレーヤが受け付けません");
  }
  fluid_player_set_tick_callback(player, &FluidSequencer::OnTick, this);
  player_ = player;
  facts_ = song.facts;
  lastTick_ = song.facts.lastTick;
  lastTickReached_ = false;
  endSeen_ = false;
  tick_ = 0;
  ++generation_;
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
  fluid_player_play(player_);
  mode_ = DeviceMode::Playing;
  try {
    sink_->Start();
  } catch (...) {
    fluid_player_stop(player_);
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

void FluidSequencer::Close() {
  if (mode_ == DeviceMode::NotOpen) return;
  Halt(DeviceMode::NotOpen);
  delete_fluid_player(player_);
  player_ = nullptr;
  facts_ = {};
  ++generation_;
}

bool FluidSequencer::Pull(float* left, float* right, int frames) {
  if (pull_) return pull_->Pull(left, right, frames);
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  return false;
}

void FluidSequencer::RequireOpen() const {
  if (mode_ == DeviceMode::NotOpen) throw NotOpenError();
}

// Stops the output before anything else, so that the audio thread no longer runs; then
// the player halts where it is and every sounding voice ends at once.
void FluidSequencer::Halt(DeviceMode mode) {
  sink_->Stop();
  fluid_player_stop(player_);  // 2.3.1: this pauses without rewinding, but reports DONE
  Silence();
  mode_ = mode;
  endSeen_ = false;
  if (armed_.exchange(false)) PostNotice();
}

void FluidSequencer::Silence() {
  fluid_synth_all_sounds_off(synth_, -1);
  for (int channel = 0; channel < kChannels; ++channel) {
    fluid_synth_cc(synth_, channel, 64, 0);  // sustain
    fluid_synth_cc(synth_, channel, 66, 0);  // sostenuto
  }
}

void FluidSequencer::PostNotice() {
  post_([this, alive = alive_] {
    if (*alive) DeliverNotice();
  });
}

// Audio thread, like everything up to the posts.
void FluidSequencer::RenderAudio(float* left, float* right, int frames) {
  fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
  gain_.Apply(left, right, frames);
  if (lastTickReached_ || fluid_player_get_status(player_) == FLUID_PLAYER_DONE) EndOfSong();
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
  post_([this, alive = alive_, generation = generation_.load()] {
    if (*alive) ReleaseOutputAfterEnd(generation);
  });
}

// UI thread: a song that ended and was neither closed nor replaced stops rendering.
void FluidSequencer::ReleaseOutputAfterEnd(uint64_t generation) {
  if (generation != generation_ || mode_ != DeviceMode::Stopped || !endSeen_) return;
  sink_->Stop();
  Silence();
}

}  // namespace lyran
