/*
 * Moves a gain linearly toward a target and scales stereo blocks by it; gain and step carry over
 * between blocks.
 */
#include "platform/output_fade.h"

#include <algorithm>
#include <cmath>

namespace lyran {

void OutputFade::Toward(float target) {
  target_ = target;
  step_ = (target_ < gain_ ? -1.0f : 1.0f) / kFrames;
}

// The small subtraction absorbs rounding that would add a frame: a fall from 0.25 gives 64.
int OutputFade::FramesLeft() const { return int(std::ceil(std::abs(target_ - gain_) * kFrames - 1e-3f)); }

void OutputFade::Apply(float* left, float* right, int frames) {
  int i = 0;
  for (; i < frames && gain_ != target_; ++i) {
    // Clamping stops the gain exactly at the target.
    gain_ = step_ < 0 ? std::max(target_, gain_ + step_) : std::min(target_, gain_ + step_);
    left[i] *= gain_;
    right[i] *= gain_;
  }
  if (gain_ == 1.0f) return;
  if (gain_ == 0.0f) {
    std::fill(left + i, left + frames, 0.0f);
    std::fill(right + i, right + frames, 0.0f);
    return;
  }
  for (; i < frames; ++i) {
    left[i] *= gain_;
    right[i] *= gain_;
  }
}

}  // namespace lyran
