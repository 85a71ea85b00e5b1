// A sink that renders only when its owner asks: tests and benchmarks pull a whole song
// through the device faster than real time and read the samples. Everything on the
// owner's thread.
#pragma once

#include "platform/audio_sink.h"

namespace lyran {

class PullSink final : public AudioSink {
 public:
  explicit PullSink(RenderSource& source) : source_(source) {}

  void Start() override { running_ = true; }
  void Stop() override { running_ = false; }
  bool Running() const override { return running_; }

  // Renders `frames` samples when running and returns true; otherwise writes silence
  // and returns false (nothing was asked of the synth).
  bool Pull(float* left, float* right, int frames);

 private:
  RenderSource& source_;
  bool running_ = false;
};

}  // namespace lyran
