// ScopeExit: runs a step when the scope ends, also when the code before it throws, for
// the few places where a state must be restored whatever happens. Any thread.
#pragma once

#include <utility>

namespace lyran {

template <typename Fn>
class ScopeExit {
 public:
  explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
  ~ScopeExit() { fn_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Fn fn_;
};

}  // namespace lyran
