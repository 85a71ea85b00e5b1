#include "platform/fluid_driver_sink.h"

#include <cstring>

#include "player/sequencer_device.h"

namespace lyran {
namespace {

std::string DriverName(fluid_settings_t* settings) {
  char* name = nullptr;
  std::string result;
  if (fluid_settings_dupstr(settings, "audio.driver", &name) == FLUID_OK && name) result = name;
  fluid_free(name);
  return result.empty() ? "FluidSynth's default audio driver" : "the audio driver \"" + result + "\"";
}

}  // namespace

FluidDriverSink::FluidDriverSink(fluid_settings_t* settings, RenderSource& source, std::string setupError)
    : settings_(settings), source_(source), setupError_(std::move(setupError)) {}

FluidDriverSink::~FluidDriverSink() { Stop(); }

void FluidDriverSink::Start() {
  if (driver_) return;
  if (!setupError_.empty()) throw DeviceError(setupError_);
  driver_ = new_fluid_audio_driver2(settings_, &FluidDriverSink::Callback, this);
  if (!driver_) {
    throw DeviceError("No audio output: " + DriverName(settings_) +
                      " could not be opened. Set LYRAN95_AUDIO_DRIVER to a working FluidSynth "
                      "driver (pipewire, pulseaudio, alsa, jack ...), or to file with "
                      "LYRAN95_AUDIO_FILE naming a WAV file to write.");
  }
}

void FluidDriverSink::Stop() {
  if (!driver_) return;
  delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
}

// Audio thread. The driver hands us its output buffers; channels past the first pair
// (multi-channel drivers) stay silent.
int FluidDriverSink::Callback(void* data, int len, int, float*[], int nout, float* out[]) {
  auto* self = static_cast<FluidDriverSink*>(data);
  if (nout < 2) return FLUID_FAILED;
  self->source_.RenderAudio(out[0], out[1], len);
  for (int i = 2; i < nout; ++i) std::memset(out[i], 0, sizeof(float) * len);
  return FLUID_OK;
}

}  // namespace lyran
