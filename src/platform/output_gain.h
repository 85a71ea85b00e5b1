// The output volume on the synth's rendered samples: two 16-bit linear gains in one
// 32-bit value, the low word for the left channel, the high word for the right. A change
// glides over a few milliseconds so that it never clicks. SetVolume and Volume from any
// thread; Apply only from the one thread that renders.
#pragma once

#include <atomic>
#include <cstdint>

namespace lyran {

class OutputGain {
 public:
  static constexpr int kRampFrames = 256;

  void SetVolume(uint32_t volume) { target_.store(volume); }
  uint32_t Volume() const { return target_.load(); }

  // Scales one block of samples in place.
  void Apply(float* left, float* right, int frames);

 private:
  void BeginRamp(uint32_t volume);

  std::atomic<uint32_t> target_{0xFFFFFFFFu};
  // The rendering thread's own state.
  uint32_t applied_ = 0xFFFFFFFFu;
  float left_ = 1.0f, right_ = 1.0f;
  float leftStep_ = 0.0f, rightStep_ = 0.0f;
  float leftEnd_ = 1.0f, rightEnd_ = 1.0f;
  int rampLeft_ = 0;
};

}  // namespace lyran
