// The desktop's sound when no driver is named: the PulseAudio protocol, which PulseAudio
// and PipeWire's PulseAudio server speak, through the program's own client, then
// FluidSynth's ALSA driver. The first that opens is the one every later Start tries first
// and the one Restart opens again; a title goes to each. The same calls and threads as
// the sinks it holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <fluidsynth.h>

#include "platform/audio_sink.h"

namespace lyran {

class DesktopSink final : public AudioSink {
 public:
  struct Choice {
    std::string name;
    std::unique_ptr<AudioSink> sink;
  };
  explicit DesktopSink(std::vector<Choice> choices);

  void Start() override;
  void Stop() override { choices_.front().sink->Stop(); }
  void Restart() override { choices_.front().sink->Restart(); }
  void Interrupt() override;
  void SetTitle(const std::string& utf8Title) override;
  bool Running() const override { return choices_.front().sink->Running(); }

 private:
  std::vector<Choice> choices_;  // the one that opened last first
  std::vector<std::string> names_;  // in the order they are looked for
};

struct DeviceConfig;

// The sink of the desktop's sound for `config`: the program's own PulseAudio client when
// no driver, or "pulseaudio", is named (then ALSA, when none is named); else the
// FluidSynth driver named. `settings` are the synth's.
std::unique_ptr<AudioSink> MakeDesktopSink(const DeviceConfig& config, fluid_settings_t* settings, int sampleRate,
                                           RenderSource& source);

}  // namespace lyran
