#include "platform/fluid_driver_sink.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/fluid_library.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

// A driver opens within milliseconds; one that has not opened by then waits on a device
// or server that stands still.
constexpr std::chrono::milliseconds kOpenLimit{1500};
// The output stage's keeper tries again about once a second: a try never takes longer.
constexpr std::chrono::milliseconds kReopenLimit{500};
// How long a Start waits for the driver let go before to have closed its device, which
// some ALSA devices hold for one program at a time.
constexpr std::chrono::milliseconds kLastOneGoneLimit{300};
// A driver calls back at least every period (93 ms); one that has not for this long is
// held in a write, and is not waited for at all.
constexpr std::chrono::milliseconds kHeldAfter{250};
constexpr std::chrono::milliseconds kPollStep{10};

thread_local bool quietHere = false;

// FluidSynth's errors and warnings as its own default prints them, but for the opening
// threads that were asked to be quiet, and for ALSA's word that it gave the driver
// another number of periods than asked, which changes nothing that is heard.
void PrintFluidLog(int level, const char* message, void*) {
  if (quietHere) return;
  if (std::strncmp(message, "Requested ", 10) == 0 && std::strstr(message, " periods, got ")) return;
  std::fprintf(stderr, "fluidsynth: %s: %s\n", level == FLUID_WARN ? "warning" : level == FLUID_PANIC ? "panic" : "error",
               message);
}

void InstallFluidLog() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) Fluid().fluid_set_log_function(level, &PrintFluidLog, nullptr);
  });
}

// Settings of its own for one driver: what the drivers read of the synth's.
fluid_settings_t* AudioSettings(fluid_settings_t* from, const std::string& driver) {
  const FluidLibrary& fluid = Fluid();
  fluid_settings_t* to = fluid.new_fluid_settings();
  for (const char* name : {"audio.driver", "audio.sample-format", "audio.pulseaudio.media-role"}) {
    char* value = nullptr;
    if (fluid.fluid_settings_dupstr(from, name, &value) == FLUID_OK && value) fluid.fluid_settings_setstr(to, name, value);
    fluid.fluid_free(value);
  }
  if (!driver.empty()) fluid.fluid_settings_setstr(to, "audio.driver", driver.c_str());
  for (const char* name : {"audio.period-size", "audio.periods"}) {
    int value = 0;
    if (fluid.fluid_settings_getint(from, name, &value) == FLUID_OK) fluid.fluid_settings_setint(to, name, value);
  }
  double rate = 44100;
  if (fluid.fluid_settings_getnum(from, "synth.sample-rate", &rate) == FLUID_OK) {
    fluid.fluid_settings_setnum(to, "synth.sample-rate", rate);
  }
  return to;
}

std::string SettingsDriver(fluid_settings_t* settings) {
  char* name = nullptr;
  std::string result;
  if (Fluid().fluid_settings_dupstr(settings, "audio.driver", &name) == FLUID_OK && name) result = name;
  Fluid().fluid_free(name);
  return result;
}

}  // namespace

// One driver, from the moment its opening begins until it is gone; shared by the sink,
// the thread that opens it and the thread that lets it go.
struct FluidDriverSink::Opening {
  ~Opening() { Fluid().delete_fluid_settings(settings); }

  // The callback of the driver's thread: the source renders only while the driver is
  // the sink's.
  static int Callback(void* data, int len, int, float*[], int nout, float* out[]) {
    auto* self = static_cast<Opening*>(data);
    if (nout < 2) return FLUID_FAILED;
    {
      std::lock_guard lock(self->mutex);
      self->lastCall = std::chrono::steady_clock::now();
      if (self->source) {
        self->source->RenderAudio(out[0], out[1], len);
      } else {
        std::memset(out[0], 0, sizeof(float) * len);
        std::memset(out[1], 0, sizeof(float) * len);
      }
    }
    for (int i = 2; i < nout; ++i) std::memset(out[i], 0, sizeof(float) * len);
    return FLUID_OK;
  }

  // Its own thread: the driver opens, and goes again at once if it was given up meanwhile.
  void OpenHere(bool quiet) {
    quietHere = quiet;
    fluid_audio_driver_t* made = Fluid().new_fluid_audio_driver2(settings, &Opening::Callback, this);
    std::unique_lock lock(mutex);
    driver = made;
    opened = true;
    const bool given = givenUp;
    lock.unlock();
    changed.notify_all();
    if (given) DeleteHere();
  }

  // The thread that lets it go; the driver's own thread is joined here, which may take
  // as long as its device stands still.
  void DeleteHere() {
    fluid_audio_driver_t* going;
    {
      std::lock_guard lock(mutex);
      going = driver;
      driver = nullptr;
    }
    if (going) Fluid().delete_fluid_audio_driver(going);
    {
      std::lock_guard lock(mutex);
      gone = true;
    }
    changed.notify_all();
  }

  // No more rendering from it; returns whether it has opened (else its opening thread
  // lets it go once it has).
  bool GiveUp() {
    std::lock_guard lock(mutex);
    source = nullptr;
    givenUp = true;
    return opened;
  }

  std::mutex mutex;
  std::condition_variable changed;
  RenderSource* source = nullptr;
  fluid_settings_t* settings = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  bool opened = false;   // new_fluid_audio_driver2 returned
  bool givenUp = false;  // the sink let it go, or never took it
  bool gone = false;     // deleted
  std::chrono::steady_clock::time_point lastCall = std::chrono::steady_clock::now();
};

FluidDriverSink::FluidDriverSink(fluid_settings_t* settings, RenderSource& source, std::string driver,
                                 std::string setupError)
    : settings_(settings), source_(source), driver_(std::move(driver)), setupError_(std::move(setupError)) {
  InstallFluidLog();
}

// The program's end waits a moment for the last driver to close its device, never longer.
FluidDriverSink::~FluidDriverSink() {
  Stop();
  WaitForTheLastOneGone();
}

void FluidDriverSink::Start() {
  if (open_) return;
  if (!setupError_.empty()) throw DeviceError(setupError_);
  open_ = Open(kOpenLimit, false);
  if (!open_) {
    const std::string name = driver_.empty() ? SettingsDriver(settings_) : driver_;
    throw DeviceError(NoOutputText(name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name}));
  }
}

void FluidDriverSink::Stop() {
  if (!open_) return;
  last_ = std::move(open_);
  last_->GiveUp();
  std::thread([going = last_] { going->DeleteHere(); }).detach();
}

void FluidDriverSink::Restart() {
  Stop();
  if (!setupError_.empty()) throw DeviceError(setupError_);
  open_ = Open(kReopenLimit, true);
  if (!open_) throw DeviceError("音声の出力を開き直せません");
}

std::shared_ptr<FluidDriverSink::Opening> FluidDriverSink::Open(std::chrono::milliseconds limit, bool quiet) {
  WaitForTheLastOneGone();
  auto opening = std::make_shared<Opening>();
  opening->source = &source_;
  opening->settings = AudioSettings(settings_, driver_);
  std::thread([opening, quiet] { opening->OpenHere(quiet); }).detach();
  const uint64_t interrupts = interrupts_.load();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(opening->mutex);
  while (!opening->opened && interrupts_.load() == interrupts && std::chrono::steady_clock::now() < deadline) {
    opening->changed.wait_for(lock, kPollStep);
  }
  if (opening->opened && opening->driver) return opening;
  lock.unlock();
  opening->GiveUp();
  return nullptr;
}

void FluidDriverSink::WaitForTheLastOneGone() {
  if (!last_) return;
  {
    std::unique_lock lock(last_->mutex);
    if (std::chrono::steady_clock::now() - last_->lastCall < kHeldAfter) {
      last_->changed.wait_for(lock, kLastOneGoneLimit, [this] { return last_->gone; });
    }
  }
  last_.reset();
}

void NameStreamsAfterTheProgram() {
  // Replaces what the client library is told by FluidSynth's drivers and ALSA's
  // PulseAudio plug-in, which name themselves and give no role.
  setenv("PULSE_PROP_OVERRIDE", "application.name='LYRAN95' application.icon_name='lyran95' media.role='music'", 0);
}

}  // namespace lyran
