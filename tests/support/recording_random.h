// A random source for tests that records every Below(n) it is asked for, so that two
// ways of drawing can be shown to ask for the same numbers. Header-only; test thread.
#pragma once

#include <cstdint>
#include <vector>

#include "player/ports.h"

namespace lyran::test {

class RecordingRandom : public RandomSource {
 public:
  explicit RecordingRandom(uint64_t seed) : state_(seed) {}
  void Reseed(uint32_t seed) override { state_ = seed; }
  int Below(int n) override {
    asked.push_back(n);
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
  }
  std::vector<int> asked;

 private:
  uint64_t state_;
};

}  // namespace lyran::test
