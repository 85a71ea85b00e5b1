#include "platform/synth_loudness_meter.h"

#include <ebur128.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <mutex>

#include "core/file_system.h"
#include "platform/device_config.h"
#include "platform/song_clock.h"
#include "player/sequencer_device.h"
#include "player/smf_reader.h"

namespace lyran {
namespace {

// Frames rendered and measured at a time: large enough that the calls cost nothing next
// to the synthesis, small enough that a cancel takes effect at once (93 ms of music).
constexpr int kBlockFrames = 4096;
// Larger files are not songs (as for playing).
constexpr std::size_t kMaxSongBytes = 64u << 20;
// The workers' niceness when they give way to the music.
constexpr int kGiveWayNice = 10;

struct Ebur128Delete {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

// FluidSynth's sample cache gives a SoundFont's samples to every synth that loads the
// same file, but only to loads that come after one has finished: loads made at once by
// the workers would each read their own copy (some 150 MB for FluidR3). One at a time,
// all but the first find the samples there.
int LoadSoundFont(fluid_synth_t* synth, const std::string& path) {
  static std::mutex oneAtATime;
  std::lock_guard lock(oneAtATime);
  return Fluid().fluid_synth_sfload(synth, path.c_str(), 1);
}

SongLoudness Failed(const std::string& cp932Path, const std::string& reason) {
  return {SongLoudness::Kind::Failed, 0.0, SongFileError(cp932Path, reason).what()};
}

}  // namespace

SynthLoudnessMeter::SynthLoudnessMeter(const MeterSound& sound)
    : left_(kBlockFrames), right_(kBlockFrames), frames_(2 * kBlockFrames) {
  const FluidLibrary& fluid = Fluid();
  settings_.reset(fluid.new_fluid_settings());
  if (!settings_) throw DeviceError("FluidSynth の設定を作れません");
  fluid_settings_t* settings = settings_.get();
  // The synth as the device sets it up, so that a song's GS reset and banks sound alike;
  // this thread alone calls it. Samples load whole, so that the synths of all workers
  // share one copy of them through FluidSynth's sample cache.
  fluid.fluid_settings_setint(settings, "synth.device-id", 0x10);
  fluid.fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid.fluid_settings_setint(settings, "player.reset-synth", 0);
  fluid.fluid_settings_getnum(settings, "synth.sample-rate", &sampleRate_);
  synth_.reset(fluid.new_fluid_synth(settings));
  if (!synth_) throw DeviceError("FluidSynth のシンセサイザを作れません");
  const std::string soundFont = ChooseSoundFont(sound.soundFont);
  if (soundFont.empty()) throw DeviceError("General MIDI の SoundFont が見つかりません");
  if (LoadSoundFont(synth_.get(), soundFont) == FLUID_FAILED)
    throw DeviceError("SoundFont「" + soundFont + "」を読み込めません");
  fluid.fluid_synth_reverb_on(synth_.get(), -1, sound.effects ? 1 : 0);
  fluid.fluid_synth_chorus_on(synth_.get(), -1, sound.effects ? 1 : 0);
}

SynthLoudnessMeter::~SynthLoudnessMeter() = default;

// Inside fluid_synth_write_float, on this meter's thread.
int SynthLoudnessMeter::OnTick(void* data, int tick) {
  auto* self = static_cast<SynthLoudnessMeter*>(data);
  if (tick >= self->lastTick_) self->lastTickReached_ = true;
  return FLUID_OK;
}

SongLoudness SynthLoudnessMeter::Measure(const std::string& cp932Path, const std::atomic<bool>& cancel) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFileUpTo(cp932Path, kMaxSongBytes);
  } catch (const FileReadError& e) {
    return Failed(cp932Path, e.Reason());
  }
  if (!bytes) return Failed(cp932Path, "ＭＩＤＩファイルとしては大きすぎます");
  CleanSmf song;
  try {
    song = ReadStandardMidiFile(*bytes);
  } catch (const SmfUnplayable& e) {
    return Failed(cp932Path, e.what());
  }
  // A file of set-up messages alone sounds no note.
  if (song.facts.setupOnly) return {SongLoudness::Kind::Silent};

  const FluidLibrary& fluid = Fluid();
  // Every song starts from the synth as new: nothing of the one before rings on or stays set.
  fluid.fluid_synth_system_reset(synth_.get());
  FluidPtr<fluid_player_t> player(fluid.new_fluid_player(synth_.get()));
  if (!player || fluid.fluid_player_add_mem(player.get(), song.bytes.data(), song.bytes.size()) != FLUID_OK)
    return Failed(cp932Path, "シンセサイザのプレーヤが受け付けません");
  lastTick_ = song.facts.lastTick;
  lastTickReached_ = false;
  framesRendered_ = 0;
  fluid.fluid_player_set_tick_callback(player.get(), &SynthLoudnessMeter::OnTick, this);
  std::unique_ptr<ebur128_state, Ebur128Delete> meter(
      ebur128_init(2, static_cast<unsigned long>(sampleRate_), EBUR128_MODE_I));
  if (!meter) throw DeviceError("音量の測定器を作れません");
  fluid.fluid_player_play(player.get());
  while (!lastTickReached_ && fluid.fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
    if (cancel.load(std::memory_order_relaxed)) return {SongLoudness::Kind::NotMeasured};
    fluid.fluid_synth_write_float(synth_.get(), kBlockFrames, left_.data(), 0, 1, right_.data(), 0, 1);
    gain_.Apply(left_.data(), right_.data(), kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
      frames_[2 * i] = left_[i];
      frames_[2 * i + 1] = right_[i];
    }
    ebur128_add_frames_float(meter.get(), frames_.data(), kBlockFrames);
    framesRendered_ += kBlockFrames;
  }
  player.reset();
  double lufs = -HUGE_VAL;
  if (ebur128_loudness_global(meter.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
    return {SongLoudness::Kind::Silent};
  return {SongLoudness::Kind::Measured, lufs};
}

void SynthLoudnessMeters::Prepare() {
  // FluidSynth is loaded here, once, and says nothing of what it opens.
  Fluid().fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  sound_ = soundNow_();
}

std::unique_ptr<LoudnessMeter> SynthLoudnessMeters::MakeMeter() {
  if (giveWay_) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kGiveWayNice);
  return std::make_unique<SynthLoudnessMeter>(sound_);
}

}  // namespace lyran
