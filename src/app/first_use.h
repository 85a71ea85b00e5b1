// What the program makes at its first use instead of at its start: a window most
// sessions never open costs nothing until somebody asks for it. The holder makes its
// object at the first get() and then runs the hooks that wire it, in the order they were
// added; a hook added once the object exists runs at once, so that wiring never depends
// on which of two things was made first. UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lyran {

template <typename T>
class FirstUse {
 public:
  using Maker = std::function<std::unique_ptr<T>()>;
  using Hook = std::function<void(T&)>;

  FirstUse() = default;
  explicit FirstUse(Maker make) : make_(std::move(make)) {}
  FirstUse(const FirstUse&) = delete;
  FirstUse& operator=(const FirstUse&) = delete;

  // How the object is made; set before the first get().
  void SetMaker(Maker make) { make_ = std::move(make); }

  // The object, made now when nobody has asked for it before. A hook that asks for it
  // again gets the object being wired.
  T& get() {
    if (!made_) {
      made_ = make_();
      // A hook that adds a hook has it run at once, below, not twice.
      const std::size_t count = hooks_.size();
      for (std::size_t i = 0; i < count; ++i) {
        const Hook hook = hooks_[i];
        hook(*made_);
      }
    }
    return *made_;
  }

  // The object once it has been made; null before, and nothing is made.
  T* IfMade() const { return made_.get(); }

  // Runs hook on the object when it is made: at once when it exists already.
  void WhenMade(Hook hook) {
    hooks_.push_back(std::move(hook));
    if (made_) hooks_.back()(*made_);
  }

 private:
  Maker make_;
  std::vector<Hook> hooks_;
  std::unique_ptr<T> made_;
};

}  // namespace lyran
