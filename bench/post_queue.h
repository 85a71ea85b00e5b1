// The benchmarks' stand-in for the UI thread's event queue: the device posts its notices
// here from any thread, and the benchmark's own thread runs them. Poster from any
// thread; the Run calls on the benchmark's thread only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/fluid_sequencer.h"

namespace lyran::bench {

class PostQueue {
 public:
  // Runs on the posting thread, under the queue's lock, before each post is queued.
  std::function<void()> onPost;

  FluidSequencer::Poster Poster() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(mutex_);
      if (onPost) onPost();
      fns_.push_back(std::move(fn));
      cv_.notify_all();
    };
  }

  // Waits up to `wait` for a post, then runs everything posted, and what that posts.
  void WaitAndRun(std::chrono::milliseconds wait) { RunUntil(std::chrono::steady_clock::now() + wait, false); }

  // Keeps running posts as they come for the whole of `wait`.
  void RunFor(std::chrono::milliseconds wait) { RunUntil(std::chrono::steady_clock::now() + wait, true); }

 private:
  void RunUntil(std::chrono::steady_clock::time_point until, bool wholeTime) {
    std::unique_lock lock(mutex_);
    do {
      cv_.wait_until(lock, until, [this] { return !fns_.empty(); });
      while (!fns_.empty()) {
        auto fn = std::move(fns_.front());
        fns_.pop_front();
        lock.unlock();
        fn();
        lock.lock();
      }
    } while (wholeTime && std::chrono::steady_clock::now() < until);
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> fns_;
};

}  // namespace lyran::bench
