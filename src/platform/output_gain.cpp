/*
 * Scales blocks by a packed stereo volume; a changed target, noticed as a block starts, is reached
 * over 256 frames.
 */
#include "platform/output_gain.h"

#include "player/volume_gain.h"

namespace lyran {

void OutputGain::BeginRamp(uint32_t volume) {
  applied_ = volume;
  leftEnd_ = LeftGain(volume);
  rightEnd_ = RightGain(volume);
  // Measured from the current gains, so a change in mid-ramp makes no jump.
  leftStep_ = (leftEnd_ - left_) / kRampFrames;
  rightStep_ = (rightEnd_ - right_) / kRampFrames;
  rampLeft_ = kRampFrames;
}

void OutputGain::Apply(float* left, float* right, int frames) {
  const uint32_t target = target_.load(std::memory_order_relaxed);
  if (target != applied_) BeginRamp(target);
  int i = 0;
  for (; i < frames && rampLeft_ > 0; ++i, --rampLeft_) {
    left_ += leftStep_;
    right_ += rightStep_;
    left[i] *= left_;
    right[i] *= right_;
  }
  // Summed steps can miss the end by rounding; the exact value lets full volume return early.
  if (rampLeft_ == 0) {
    left_ = leftEnd_;
    right_ = rightEnd_;
  }
  if (left_ == 1.0f && right_ == 1.0f) return;
  for (; i < frames; ++i) {
    left[i] *= left_;
    right[i] *= right_;
  }
}

}  // namespace lyran
