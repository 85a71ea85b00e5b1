// The desktop's audio output through one of FluidSynth's audio drivers (PulseAudio, which
// PipeWire serves too, ALSA, JACK ...), fed by our own callback so that the output volume
// acts here as on every other sink. The driver, and with it the server's stream, exists
// only between Start and Stop. UI thread.
#pragma once

#include <fluidsynth.h>

#include <string>
#include <vector>

#include "platform/audio_sink.h"
#include "platform/fluid_library.h"

namespace lyran {

class FluidDriverSink final : public AudioSink {
 public:
  // `settings` carries audio.driver and the buffer sizes and stays alive longer than the
  // sink. A non-empty `setupError` is what Start throws instead of opening the output.
  // With `drivers`, Start tries each of them in turn, beginning with the one that opened
  // last; without, the driver the settings name.
  FluidDriverSink(fluid_settings_t* settings, RenderSource& source, std::string setupError = {},
                  std::vector<std::string> drivers = {});
  ~FluidDriverSink() override;

  void Start() override;
  void Stop() override;
  // Through the driver that opened last only, quietly: FluidSynth's error for each try
  // of a server that is still away would fill stderr.
  void Restart() override;
  bool Running() const override { return driver_ != nullptr; }

 private:
  static int Callback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

  fluid_settings_t* settings_;
  RenderSource& source_;
  std::string setupError_;
  std::vector<std::string> drivers_;
  FluidPtr<fluid_audio_driver_t> driver_;
};

}  // namespace lyran

namespace lyran {

// The drivers the desktop's audio is tried through when none is named: the PulseAudio
// protocol, which PulseAudio and PipeWire's PulseAudio server speak, then ALSA.
inline const std::vector<std::string> kDesktopDrivers = {"pulseaudio", "alsa"};

// Before any thread starts: the program's streams show in the desktop's mixer under its
// own name and icon (FluidSynth names them after itself), unless the user's environment
// already says otherwise.
void NameStreamsAfterTheProgram();

}  // namespace lyran
