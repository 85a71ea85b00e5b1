// The one guard at the window boundary and the one way to connect a control to its
// handler: ConnectGuarded puts the guard inside the connection, so an unexpected error
// ends that handler, shows the application's error box titled "LYRAN95", and the program
// goes on. No exception crosses the Qt event loop. Handlers themselves are plain code
// that throws. UI thread.
//
// Exception texts are UTF-8 (they are written in the source and name files in their
// on-disk form); the data the player works on is CP932. The guard shows what() as UTF-8
// and converts nothing else.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ui/message_box.h"

namespace lyran {

namespace detail {
inline int runningHandlers = 0;
}  // namespace detail

// How many handlers are running now. Between events that is none, unless a handler
// waits in a loop of its own (a modal dialog, a message box, the wait for the synth):
// what arrives from outside the program then must not run a handler inside itself.
inline int RunningHandlers() { return detail::runningHandlers; }

// Counts one running handler for as long as it lives.
class RunningHandler {
 public:
  RunningHandler() noexcept { ++detail::runningHandlers; }
  ~RunningHandler() { --detail::runningHandlers; }
  RunningHandler(const RunningHandler&) = delete;
  RunningHandler& operator=(const RunningHandler&) = delete;
};

// A loop that stands in for the program's own while it runs (the remote bar in the main
// window's place): the handlers waiting beneath it do not count meanwhile, so that what
// arrives from outside acts as it acts on the bar.
class StandInLoop {
 public:
  StandInLoop() noexcept : saved_(std::exchange(detail::runningHandlers, 0)) {}
  ~StandInLoop() { detail::runningHandlers = saved_; }
  StandInLoop(const StandInLoop&) = delete;
  StandInLoop& operator=(const StandInLoop&) = delete;

 private:
  int saved_;
};

template <typename Fn>
void Guarded(QWidget* parent, Fn&& handler) noexcept {
  RunningHandler running;
  try {
    std::forward<Fn>(handler)();
  } catch (const std::exception& e) {
    ShowErrorBox(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    ShowErrorBox(parent, QStringLiteral("予期しないエラーが発生しました"));
  }
}

namespace detail {

template <typename F, typename Tuple, std::size_t... I>
constexpr bool TakesLeading(std::index_sequence<I...>) {
  return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with as many of the leading arguments as it takes, as Qt's connect does.
template <std::size_t N, typename F, typename... Args>
void CallWithLeading(F& f, Args&&... args) {
  if constexpr (TakesLeading<F, std::tuple<Args&&...>>(std::make_index_sequence<N>{})) {
    auto all = std::forward_as_tuple(std::forward<Args>(args)...);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      f(std::get<I>(std::move(all))...);
    }(std::make_index_sequence<N>{});
  } else {
    static_assert(N > 0, "the handler takes none of the signal's leading arguments");
    if constexpr (N > 0) CallWithLeading<N - 1>(f, std::forward<Args>(args)...);
  }
}

}  // namespace detail

// Connects sender's signal to handler inside the guard of window, whose error box it
// shows and whose lifetime ends the connection. handler is a member function of window
// or any callable; it takes the signal's leading arguments or none (clicked's bool is
// dropped).
template <typename Sender, typename Signal, typename Window, typename Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Window* window, Handler handler) {
  auto call = [handler](auto&&... args) -> decltype(std::invoke(handler, args...)) {
    return std::invoke(handler, std::forward<decltype(args)>(args)...);
  };
  auto callMember = [window, handler](auto&&... args) -> decltype(std::invoke(handler, window, args...)) {
    return std::invoke(handler, window, std::forward<decltype(args)>(args)...);
  };
  return QObject::connect(sender, signal, window, [window, call, callMember](auto&&... args) {
    Guarded(window, [&] {
      if constexpr (std::is_member_function_pointer_v<Handler>) {
        detail::CallWithLeading<sizeof...(args)>(callMember, std::forward<decltype(args)>(args)...);
      } else {
        detail::CallWithLeading<sizeof...(args)>(call, std::forward<decltype(args)>(args)...);
      }
    });
  });
}

}  // namespace lyran
