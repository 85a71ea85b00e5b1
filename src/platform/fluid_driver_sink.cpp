#include "platform/fluid_driver_sink.h"

#include <cstring>

#include "platform/fluid_library.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

std::string DriverName(fluid_settings_t* settings) {
  char* name = nullptr;
  std::string result;
  if (Fluid().fluid_settings_dupstr(settings, "audio.driver", &name) == FLUID_OK && name) result = name;
  Fluid().fluid_free(name);
  return result.empty() ? "FluidSynth の既定のオーディオドライバ" : "オーディオドライバ「" + result + "」";
}

}  // namespace

FluidDriverSink::FluidDriverSink(fluid_settings_t* settings, RenderSource& source, std::string setupError)
    : settings_(settings), source_(source), setupError_(std::move(setupError)) {}

FluidDriverSink::~FluidDriverSink() { Stop(); }

void FluidDriverSink::Start() {
  if (driver_) return;
  if (!setupError_.empty()) throw DeviceError(setupError_);
  driver_.reset(Fluid().new_fluid_audio_driver2(settings_, &FluidDriverSink::Callback, this));
  if (!driver_) {
    throw DeviceError("音声を出力できません: " + DriverName(settings_) +
                      "を開けませんでした。\n環境変数 LYRAN95_AUDIO_DRIVER に使える FluidSynth のドライバ"
                      "（pipewire, pulseaudio, alsa, jack ...）を指定するか、file を指定して "
                      "LYRAN95_AUDIO_FILE に書き出す WAV ファイルを指定してください。");
  }
}

void FluidDriverSink::Stop() { driver_.reset(); }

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
