// The fuzz targets' property check: a broken property is a finding, reported with the
// condition and its line before the fuzzer saves the input. The fuzzer's thread.
#pragma once

#include <cstdio>
#include <cstdlib>

#define LYRAN_FUZZ_CHECK(condition)                                                      \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "property broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
