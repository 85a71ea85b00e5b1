// A change that every window made so far shows alike (the hints, the lists' font,
// staying in front, the remote bar's caption). Each window joins when it is made and
// takes the last value sent at once, so a window made later shows what those made
// before it show; a window that has gone is left out. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace lyran {

template <typename... Values>
class Broadcast {
 public:
  using Receiver = std::function<void(const Values&...)>;

  // Sends to every window that has joined, and keeps the values for those that join
  // later.
  void Send(const Values&... values) {
    last_.emplace(values...);
    std::erase_if(windows_, [](const Joined& joined) { return joined.window.isNull(); });
    const std::vector<Joined> now = windows_;  // a receiver may make a window that joins
    for (const Joined& joined : now) {
      if (!joined.window.isNull()) std::apply(joined.take, *last_);
    }
  }

  // Adds window, which takes each value through take, the last one sent at once.
  void Join(QObject* window, Receiver take) {
    windows_.push_back({window, take});
    if (last_) std::apply(take, *last_);
  }

  // The values last sent, if any.
  const std::optional<std::tuple<Values...>>& Last() const { return last_; }

 private:
  struct Joined {
    QPointer<QObject> window;
    Receiver take;
  };
  std::optional<std::tuple<Values...>> last_;
  std::vector<Joined> windows_;
};

}  // namespace lyran
