// Posting work from any thread to the UI thread, and the token that keeps a post from
// reaching a receiver that has gone. A poster runs a function later on the UI thread, in
// posting order, and accepts posts from any thread. A receiver owns one AliveToken and
// wraps each post in it; the token is cleared when the receiver is destroyed, which
// happens on the UI thread, so that a post still queued then finds it cleared and does
// nothing. Guard from any thread; the guarded function runs on the UI thread.
#pragma once

#include <functional>
#include <memory>

namespace lyran {

using Poster = std::function<void(std::function<void()>)>;

class AliveToken {
 public:
  AliveToken() = default;
  ~AliveToken() { *alive_ = false; }
  AliveToken(const AliveToken&) = delete;
  AliveToken& operator=(const AliveToken&) = delete;

  // `fn`, to run only while the token's owner exists.
  std::function<void()> Guard(std::function<void()> fn) const {
    return [alive = alive_, fn = std::move(fn)] {
      if (*alive) fn();
    };
  }
  // A poster whose posts run only while the token's owner exists; it may outlive the
  // owner (a thread that posts until it is joined).
  Poster Guarded(Poster post) const {
    return [alive = alive_, post = std::move(post)](std::function<void()> fn) {
      post([alive, fn = std::move(fn)] {
        if (*alive) fn();
      });
    };
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // read and cleared on the UI thread
};

}  // namespace lyran
