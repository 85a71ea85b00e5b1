#include "player/std_random_source.h"

#include <stdexcept>

namespace lyran {

int StdRandomSource::Below(int n) {
  if (n <= 0) throw std::invalid_argument("StdRandomSource::Below: n は正の数でなければなりません");
  // Rejecting the top partial block of 2^32 values leaves every remainder equally likely.
  const uint64_t range = uint64_t{1} << 32;
  const uint64_t limit = range - range % static_cast<uint64_t>(n);
  uint64_t value;
  do value = engine_();
  while (value >= limit);
  return static_cast<int>(value % static_cast<uint64_t>(n));
}

}  // namespace lyran
