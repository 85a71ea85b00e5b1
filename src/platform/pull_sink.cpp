/*
 * Hands each pull to the render source on the caller's thread, or writes silence while stopped.
 */
#include "platform/pull_sink.h"

#include <algorithm>

namespace lyran {

bool PullSink::Pull(float* left, float* right, int frames) {
  if (!running_) {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    return false;
  }
  source_.RenderAudio(left, right, frames);
  return true;
}

}  // namespace lyran
