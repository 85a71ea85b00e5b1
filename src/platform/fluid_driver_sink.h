// The desktop's audio output through one of FluidSynth's audio drivers (ALSA, JACK, or
// any other that LYRAN95_AUDIO_DRIVER names), fed by our own callback so that the output
// volume acts here as on every other sink. A driver writes from a thread of its own,
// which a device or a server that stands still may hold in a write for good: each driver
// is opened on a thread of its own, within a time limit, and let go on a thread of its
// own, so that neither the UI thread nor the output stage's keeper ever waits for one
// that hangs; once let go, its callback renders nothing more. Each driver is opened with
// settings of its own, copied from the synth's, so that one that lingers never reads the
// synth's. Start, Stop and Restart one at a time; Interrupt from any thread.
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/audio_sink.h"

namespace lyran {

class FluidDriverSink final : public AudioSink {
 public:
  // `settings` carries the audio.* values and the sample rate and stays alive longer
  // than the sink. `driver` is the driver's name; empty, the one audio.driver names. A
  // non-empty `setupError` is what Start throws instead of opening the output.
  FluidDriverSink(fluid_settings_t* settings, RenderSource& source, std::string driver = {},
                  std::string setupError = {});
  ~FluidDriverSink() override;
  FluidDriverSink(const FluidDriverSink&) = delete;
  FluidDriverSink& operator=(const FluidDriverSink&) = delete;

  void Start() override;
  void Stop() override;
  // Quietly: FluidSynth's error for each try of a server that is still away would fill
  // stderr.
  void Restart() override;
  void Interrupt() override { ++interrupts_; }
  bool Running() const override { return open_ != nullptr; }

 private:
  struct Opening;
  // The driver opened within `limit`, or null.
  std::shared_ptr<Opening> Open(std::chrono::milliseconds limit, bool quiet);
  void WaitForTheLastOneGone();

  fluid_settings_t* settings_;
  RenderSource& source_;
  std::string driver_;
  std::string setupError_;
  std::shared_ptr<Opening> open_;
  std::shared_ptr<Opening> last_;  // the driver let go last, perhaps still going
  std::atomic<uint64_t> interrupts_{0};
};

// Before any thread starts: the program's streams show in the desktop's mixer under its
// own name and icon (FluidSynth's drivers and ALSA's PulseAudio plug-in name them after
// themselves), unless the user's environment already says otherwise.
void NameStreamsAfterTheProgram();

}  // namespace lyran
