#include "platform/fluid_driver_sink.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <cstring>

#include "platform/fluid_library.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

// What could not be opened, with its particle: "the driver X を", "X も Y も".
std::string DriverName(fluid_settings_t* settings, const std::vector<std::string>& tried) {
  if (!tried.empty()) {
    std::string names = "オーディオドライバ";
    for (const std::string& driver : tried) names += "「" + driver + "」も";
    return names;
  }
  char* name = nullptr;
  std::string result;
  if (Fluid().fluid_settings_dupstr(settings, "audio.driver", &name) == FLUID_OK && name) result = name;
  Fluid().fluid_free(name);
  return (result.empty() ? "FluidSynth の既定のオーディオドライバ" : "オーディオドライバ「" + result + "」") + std::string("を");
}

std::atomic<bool> quietErrors{false};

// FluidSynth's errors and warnings as its own default prints them, unless quieted.
void PrintUnlessQuiet(int level, const char* message, void*) {
  if (quietErrors.load()) return;
  std::fprintf(stderr, "fluidsynth: %s: %s\n", level == FLUID_WARN ? "warning" : level == FLUID_PANIC ? "panic" : "error",
               message);
}

void QuietFluidErrors(bool quiet) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) Fluid().fluid_set_log_function(level, &PrintUnlessQuiet, nullptr);
  });
  quietErrors = quiet;
}

}  // namespace

FluidDriverSink::FluidDriverSink(fluid_settings_t* settings, RenderSource& source, std::string setupError,
                                 std::vector<std::string> drivers)
    : settings_(settings), source_(source), setupError_(std::move(setupError)), drivers_(std::move(drivers)) {}

FluidDriverSink::~FluidDriverSink() { Stop(); }

void FluidDriverSink::Start() {
  if (driver_) return;
  if (!setupError_.empty()) throw DeviceError(setupError_);
  if (drivers_.empty()) {
    driver_.reset(Fluid().new_fluid_audio_driver2(settings_, &FluidDriverSink::Callback, this));
  }
  for (auto it = drivers_.begin(); !driver_ && it != drivers_.end(); ++it) {
    Fluid().fluid_settings_setstr(settings_, "audio.driver", it->c_str());
    driver_.reset(Fluid().new_fluid_audio_driver2(settings_, &FluidDriverSink::Callback, this));
    // The next output opens through the one that answered, without asking the others again.
    if (driver_) std::rotate(drivers_.begin(), it, it + 1);
  }
  if (!driver_) {
    throw DeviceError("音声を出力できません: " + DriverName(settings_, drivers_) +
                      "開けませんでした。\n環境変数 LYRAN95_AUDIO_DRIVER に使える FluidSynth のドライバ"
                      "（pipewire, pulseaudio, alsa, jack ...）を指定するか、file を指定して "
                      "LYRAN95_AUDIO_FILE に書き出す WAV ファイルを指定してください。");
  }
}

void FluidDriverSink::Stop() { driver_.reset(); }

void FluidDriverSink::Restart() {
  Stop();
  if (!setupError_.empty()) throw DeviceError(setupError_);
  if (!drivers_.empty()) Fluid().fluid_settings_setstr(settings_, "audio.driver", drivers_.front().c_str());
  QuietFluidErrors(true);
  driver_.reset(Fluid().new_fluid_audio_driver2(settings_, &FluidDriverSink::Callback, this));
  QuietFluidErrors(false);
  if (!driver_) throw DeviceError("音声の出力を開き直せません");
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

void NameStreamsAfterTheProgram() {
  // Replaces what the client library is told by FluidSynth, which names itself; the
  // stream's role ("music") is FluidSynth's own setting.
  setenv("PULSE_PROP_OVERRIDE", "application.name='LYRAN95' application.icon_name='lyran95'", 0);
}

}  // namespace lyran
