// What every benchmark prints of a figure measured over repetitions: its minimum, median
// and maximum, and the same of a ratio taken pair by pair against a baseline measured
// in turn with it in the same run.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

struct Spread {
  double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

// a[i] / b[i] for every pair measured together.
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) r.push_back(a[i] / b[i]);
  return r;
}

inline void PrintSpread(const char* what, const std::vector<double>& v, const char* unit) {
  const Spread s = SpreadOf(v);
  std::printf("  %-48s min %9.2f  median %9.2f  max %9.2f %s\n", what, s.min, s.median, s.max, unit);
}

}  // namespace bench
