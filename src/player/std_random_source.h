// The player's one source of random numbers: a Mersenne Twister reseeded at every Play,
// with an exactly uniform draw below n. UI thread only.
#pragma once

#include <cstdint>
#include <random>

#include "player/ports.h"

namespace lyran {

class StdRandomSource : public RandomSource {
 public:
  explicit StdRandomSource(uint32_t seed = 1) : engine_(seed) {}
  void Reseed(uint32_t seed) override { engine_.seed(seed); }
  // Throws std::invalid_argument for n <= 0.
  int Below(int n) override;

 private:
  std::mt19937 engine_;
};

}  // namespace lyran
