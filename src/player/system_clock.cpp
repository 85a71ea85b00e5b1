/*
 * Reads the machine's local time, as the hour for the time program or as a random seed, and throws
 * when the conversion to local time fails.
 */
#include "player/system_clock.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace lyran {
namespace {

std::tm LocalNow(std::time_t now) {
  std::tm local{};
  if (!localtime_r(&now, &local)) throw std::runtime_error("現在の時刻を取得できません");
  return local;
}

}  // namespace

int SystemClock::CurrentHour() { return LocalNow(std::time(nullptr)).tm_hour; }

uint32_t SystemClock::TimeOfDaySeed() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::tm local = LocalNow(system_clock::to_time_t(now));
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const uint32_t ofDay =
      static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + millis);
  const uint32_t date = static_cast<uint32_t>(local.tm_year * 366 + local.tm_yday);
  // Multiplying by an odd constant modulo 2^32 keeps different date numbers different, so equal
  // times on two dates never share a seed.
  return ofDay ^ (date * 2654435761u);
}

}  // namespace lyran
