#include "platform/embedded_synth.h"

#include "platform/sound_font_load.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

constexpr int kChannels = 16;

}  // namespace

EmbeddedSynth::EmbeddedSynth(const DeviceConfig& config, std::function<void()> loadEnded) {
  // Without FluidSynth the program still runs: nothing is made, and Open says why.
  const FluidLibrary* fluid = nullptr;
  try {
    fluid = &Fluid();
  } catch (const DeviceError& e) {
    loadError_ = e.what();
    return;
  }
  // FluidSynth tells of each output it opens ("Using PulseAudio driver"): normal play
  // writes nothing on stderr. Its warnings and errors still do.
  fluid->fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  settings_.reset(fluid->new_fluid_settings());
  fluid_settings_t* settings = settings_.get();
  // The player would reset the synth at the end of every file, undoing the reset signal
  // file's SysEx before the song it prepares.
  fluid->fluid_settings_setint(settings, "player.reset-synth", 0);
  // Samples load when a song first selects an instrument: with FluidR3 the program stays
  // about 120 MB smaller, and the load falls in a song's first block, before its first note.
  fluid->fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  // The Roland modules' own device number, which the reset signal files and songs address:
  // with 2.3.1's default of 0 the synth ignores their GS reset and stays in GM mode.
  fluid->fluid_settings_setint(settings, "synth.device-id", 0x10);
  fluid->fluid_settings_setint(settings, "audio.period-size", config.periodSize);
  fluid->fluid_settings_setint(settings, "audio.periods", config.periods);
  // The desktop's mixer keeps the volume and the device of music streams apart.
  fluid->fluid_settings_setstr(settings, "audio.pulseaudio.media-role", "music");
  if (config.output == DeviceConfig::Output::Driver && !config.audioDriver.empty()) {
    fluid->fluid_settings_setstr(settings, "audio.driver", config.audioDriver.c_str());
  }
  double rate = 44100;
  fluid->fluid_settings_getnum(settings, "synth.sample-rate", &rate);
  sampleRate_ = int(rate);
  synth_.reset(fluid->new_fluid_synth(settings));
  if (!synth_) return;
  soundFont_ = std::make_unique<SoundFontLoad>(synth_.get(), ChooseSoundFont(config.soundFont), std::move(loadEnded));
  SetEffects(config.effects);
}

EmbeddedSynth::~EmbeddedSynth() = default;

SoundFontSwitch& EmbeddedSynth::MakeSwitch(SoundFontSwitch::Poster post, SoundFontSwitch::Done done) {
  if (!switch_) switch_ = std::make_unique<SoundFontSwitch>(std::move(post), std::move(done));
  return *switch_;
}

std::string EmbeddedSynth::Load(const std::string& smf, int64_t lastTick) {
  FluidPtr<fluid_player_t> player(Fluid().new_fluid_player(synth_.get()));
  if (!player || Fluid().fluid_player_add_mem(player.get(), smf.data(), smf.size()) != FLUID_OK) {
    return "シンセサイザのプレーヤが受け付けません";
  }
  Fluid().fluid_player_set_tick_callback(player.get(), &EmbeddedSynth::OnTick, this);
  player_ = std::move(player);
  lastTick_ = lastTick;
  lastTickReached_ = false;
  playing_ = false;
  tick_ = 0;
  return {};
}

void EmbeddedSynth::Unload() {
  player_.reset();
  playing_ = false;
}

void EmbeddedSynth::StartPlayer() {
  Fluid().fluid_player_play(player_.get());
  playing_ = true;
}

// 2.3.1's fluid_player_stop pauses without rewinding, but reports DONE from then on.
void EmbeddedSynth::StopPlayer() {
  if (player_) Fluid().fluid_player_stop(player_.get());
  playing_ = false;
}

void EmbeddedSynth::Silence() {
  Fluid().fluid_synth_all_sounds_off(synth_.get(), -1);
  for (int channel = 0; channel < kChannels; ++channel) {
    Fluid().fluid_synth_cc(synth_.get(), channel, 64, 0);  // sustain
    Fluid().fluid_synth_cc(synth_.get(), channel, 66, 0);  // sostenuto
  }
}

void EmbeddedSynth::SetEffects(bool on) {
  Fluid().fluid_synth_reverb_on(synth_.get(), -1, on ? 1 : 0);
  Fluid().fluid_synth_chorus_on(synth_.get(), -1, on ? 1 : 0);
}

void EmbeddedSynth::Write(float* left, float* right, int frames) {
  Fluid().fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
}

bool EmbeddedSynth::Finished() const {
  return lastTickReached_ || (playing_ && player_ && Fluid().fluid_player_get_status(player_.get()) == FLUID_PLAYER_DONE);
}

int EmbeddedSynth::ActiveVoices() const { return Fluid().fluid_synth_get_active_voice_count(synth_.get()); }

std::string EmbeddedSynth::ChannelPresetName(int channel) const {
  fluid_preset_t* preset = synth_ ? Fluid().fluid_synth_get_channel_preset(synth_.get(), channel) : nullptr;
  return preset ? Fluid().fluid_preset_get_name(preset) : "";
}

// Inside Write, on the thread that renders.
int EmbeddedSynth::OnTick(void* data, int tick) {
  auto* self = static_cast<EmbeddedSynth*>(data);
  self->tick_ = tick;
  if (tick >= self->lastTick_) self->lastTickReached_ = true;
  return FLUID_OK;
}

}  // namespace lyran
