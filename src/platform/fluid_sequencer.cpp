#include "platform/fluid_sequencer.h"

#include <algorithm>

#include "core/cp932.h"
#include "core/file_system.h"
#include "platform/desktop_sink.h"
#include "platform/freed_memory.h"
#include "platform/pull_sink.h"
#include "platform/roland_mode_set.h"
#include "platform/sound_font_file.h"
#include "platform/sound_font_load.h"
#include "platform/wav_file_sink.h"

namespace lyran {
namespace {

// The synth renders 64 frames at a time; near a song's end the device follows it block by
// block, so that the end is seen within 1.5 ms wherever it falls in the driver's period.
constexpr int kSynthBlock = 64;
// How long the audio thread may wait, after a song's end, for the next file to start:
// with a server, never more than half of the one period it still holds then, so that it
// cannot run dry; the WAV writer cannot run dry at all.
constexpr std::chrono::microseconds kMaxHandoverWait{25000};
constexpr std::chrono::microseconds kWavHandoverWait{100000};

OutputStage::Sink MakeSink(const DeviceConfig& config, const EmbeddedSynth& synth, RenderSource& source) {
  OutputStage::Sink made;
  // Without FluidSynth there is nothing to render.
  if (!synth.Settings()) return made;
  switch (config.output) {
    case DeviceConfig::Output::Driver: {
      made.sink = MakeDesktopSink(config, synth.Settings(), synth.SampleRate(), source);
      made.timing.bufferFrames = config.periodSize * config.periods;
      // JACK and SDL call back on the server's own clock: they must never wait. The
      // others (our PulseAudio client, ALSA, OSS) render while the server or device
      // still holds at least one period.
      const bool mayWait = config.audioDriver != "jack" && config.audioDriver != "sdl2";
      const auto half = std::chrono::microseconds(int64_t(config.periodSize) * 1000000 / (2 * synth.SampleRate()));
      if (mayWait) made.timing.handoverWait = std::min(kMaxHandoverWait, half);
      break;
    }
    case DeviceConfig::Output::WavFile:
      // Our own writer: 2.3.1's new_fluid_audio_driver2 returns NULL for its file driver.
      made.sink = std::make_unique<WavFileSink>(config.audioFile, synth.SampleRate(), source);
      made.timing.bufferFrames = WavFileSink::kBlockFrames;
      made.timing.handoverWait = kWavHandoverWait;
      break;
    case DeviceConfig::Output::Pull:
      made.sink = std::make_unique<PullSink>(source);
      made.timing.realTime = false;
      break;
  }
  return made;
}

}  // namespace

FluidSequencer::FluidSequencer(const DeviceConfig& config, Poster post)
    : post_(std::move(post)),
      synth_(config, [this] {
        post_(loadAlive_.Guard([this] {
          if (loadEndHandler_) loadEndHandler_();
        }));
      }),
      stage_(*this, synth_.SampleRate(), post_,
             [&](RenderSource& source) { return MakeSink(config, synth_, source); }),
      clock_(*this, stage_, {synth_.SampleRate(), kSynthBlock}, post_, [this] { DeliverNotice(); }) {}

// The device goes away, perhaps in the middle of a song: it halts, what sounds fades out
// and reaches the listener, and the output closes. Then the parts go in the reverse order
// of their declarations: the output before the synth it renders.
FluidSequencer::~FluidSequencer() {
  clock_.Retire();
  stage_.Finish();
}

bool FluidSequencer::SoundFontLoaded() const {
  const SoundFontLoad* load = synth_.FirstSoundFont();
  return !load || load->Done();
}

void FluidSequencer::GetReadyToPlay() {
  if (SoundFontLoad* load = synth_.FirstSoundFont()) load->SelectInstrumentsAhead();
}

// --- the event output --------------------------------------------------------------

void FluidSequencer::Prepare() {
  if (!synth_.Exists()) throw NoSynthError();
  TakeSoundFont();
}

// The player copies the clean file; it never sees the file as it lies on disk.
std::string FluidSequencer::Load(CleanSmf& song) {
  MapModeSetToGsReset(song.bytes);
  return synth_.Load(song.bytes, song.facts.lastTick);
}

void FluidSequencer::Unload() { synth_.Unload(); }

void FluidSequencer::Go(bool resume) {
  if (!resume) {
    // A new file: what still sounds of the last one fades out, and nothing of it hangs on.
    if (stage_.Audible()) stage_.FadeOut();
    synth_.Silence();
  }
  stage_.Begin();
  synth_.StartPlayer();
}

// The player halts where it is and the sound fades out over a few milliseconds; the
// output stays open, in case the next file follows at once.
void FluidSequencer::Halt(bool cut) {
  if (!synth_.Exists()) return;
  if (cut && stage_.Audible()) stage_.FadeOut();
  synth_.StopPlayer();
  synth_.Silence();
}

void FluidSequencer::Render(float* left, float* right, int frames) {
  synth_.Write(left, right, frames);
  clock_.Moved(frames);
}

// --- the sound source --------------------------------------------------------------

// A SoundFont chosen while a song played is taken here, before the next file opens.
void FluidSequencer::TakeSoundFont() {
  const std::string& error = synth_.FirstSoundFont()->Wait();
  if (SwitchReady()) {
    {
      auto hold = stage_.Hold();
      current_ = synth_.Switch()->HandOver(synth_.Synth());
    }
    SoundFontOutcome outcome{current_->path, true, false, *current_, ""};
    post_(alive_.Guard([this, outcome] { DeliverOutcome(outcome); }));
  }
  if (Fluid().fluid_synth_sfcount(synth_.Synth()) == 0) {
    throw DeviceError(error.empty() ? "SoundFont が読み込まれていません。" : error);
  }
}

SoundFontFacts FluidSequencer::CurrentSoundFont() {
  if (current_) return *current_;
  SoundFontLoad* load = synth_.FirstSoundFont();
  if (!load) return {};
  load->Wait();
  return load->Facts();
}

std::optional<std::string> FluidSequencer::NextSoundFont() const {
  const SoundFontSwitch* sw = synth_.Switch();
  std::optional<std::string> chosen = sw ? sw->Chosen() : std::nullopt;
  if (!chosen) return std::nullopt;
  return Utf8ToCp932(*chosen).value_or(*chosen);
}

// The switch, with its loader synth and thread, comes with the first SoundFont chosen
// while the program runs: most runs never choose one, and it costs memory from the start.
void FluidSequencer::SwitchSoundFont(const std::string& cp932Path) {
  if (!synth_.Exists()) throw NoSynthError();
  const std::string path = FsPath(cp932Path).string();
  if (std::string problem = SoundFontFileProblem(path); !problem.empty()) throw DeviceError(problem);
  synth_
      .MakeSwitch(alive_.Guarded(post_),
                  [this](const std::string& loaded, const std::string& error, const SoundFontFacts& facts) {
                    SwitchLoaded(loaded, error, facts);
                  })
      .Load(path);
}

bool FluidSequencer::SwitchReady() const { return synth_.Switch() && synth_.Switch()->Ready(); }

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
  if (SwitchReady() && Mode() == DeviceMode::NotOpen) {
    synth_.FirstSoundFont()->Wait();
    {
      auto hold = stage_.Hold();
      current_ = synth_.Switch()->HandOver(synth_.Synth());
    }
    // Nothing plays, so the synth let the old SoundFont go at once: its memory goes back too.
    ReturnFreedMemory();
  }
  outcome.waiting = SwitchReady();
  DeliverOutcome(outcome);
}

void FluidSequencer::SetEffects(bool on) {
  if (!synth_.Exists()) return;
  auto hold = stage_.Hold();
  synth_.SetEffects(on);
}

DeviceError FluidSequencer::NoSynthError() const {
  std::string text = "ＭＩＤＩシンセサイザを起動できませんでした";
  if (!synth_.LoadError().empty()) text += "\n" + synth_.LoadError();
  return DeviceError(text);
}

}  // namespace lyran
