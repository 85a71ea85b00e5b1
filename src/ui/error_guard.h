// The one guard at the window boundary: every handler runs inside Guarded(), so an
// unexpected error ends that handler, shows the application's error box titled
// "LYRAN95", and the program goes on. No exception crosses the Qt event loop. UI thread.
#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "ui/message_box.h"

namespace lyran {

template <typename Fn>
void Guarded(QWidget* parent, Fn&& handler) noexcept {
  try {
    std::forward<Fn>(handler)();
  } catch (const std::exception& e) {
    ShowErrorBox(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    ShowErrorBox(parent, QStringLiteral("予期しないエラーが発生しました"));
  }
}

}  // namespace lyran
