// Work that the bar's first paint does not need, run once the window has been painted
// for the first time, so that it shows without waiting for it. UI thread.
#pragma once

#include <functional>

class QWidget;

namespace lyran {

// Runs `then` once, when the first expose of `window` has been handled (and so its first
// paint) and the events posted while it was handled have had their turn; or after
// `fallbackMs` when no expose has come by then (a window mapped where nobody sees it).
void RunAfterFirstPaint(QWidget& window, std::function<void()> then, int fallbackMs = 2000);

}  // namespace lyran
