// The font of the program's lists and path edits: the Japanese serif (標準明朝) when
// USEFONT is 1, else the Japanese sans (標準ゴシック), in FONTSIZ points. UI thread.
#pragma once

#include <QFont>
#include <algorithm>

#include "core/app_state.h"

namespace lyran {

inline QFont ListFont(const Settings& settings) {
  QFont font(settings.USEFONT == 1 ? QStringLiteral("IPAMincho") : QStringLiteral("IPAGothic"));
  font.setPointSize(std::max<int>(1, settings.FONTSIZ));
  return font;
}

}  // namespace lyran
