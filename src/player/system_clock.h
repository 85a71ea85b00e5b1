// The local clock of the machine: the hour for the time program and a seed for the
// random source taken from the time of day. UI thread (it holds no state).
#pragma once

#include "player/ports.h"

namespace lyran {

class SystemClock : public Clock {
 public:
  int CurrentHour() override;
  // Milliseconds since local midnight, mixed with the date so that the same time on
  // another day still gives another seed.
  uint32_t TimeOfDaySeed() override;
};

}  // namespace lyran
