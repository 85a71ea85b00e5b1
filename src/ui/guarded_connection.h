// Connects a control's signal to its handler with the window's error guard inside the
// connection, so an exception thrown by the handler ends it in the error box. UI thread.
#pragma once

#include <QObject>
#include <QWidget>
#include <type_traits>
#include <utility>

#include "ui/error_guard.h"

namespace lyran {

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QWidget* window, Handler handler) {
  return QObject::connect(sender, signal, window, [window, handler = std::move(handler)](auto&&... args) {
    Guarded(window, [&] {
      // A handler may ignore the signal's arguments, as with a plain Qt connection.
      if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>) handler(args...);
      else handler();
    });
  });
}

}  // namespace lyran
