// Conversions between the program's CP932 texts and Qt's strings, for display and for
// texts the user types. UI thread (pure functions).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/cp932.h"

namespace lyran {

inline QString ToQt(std::string_view cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }

// A text the user typed or Qt produced; a character without CP932 form becomes "?".
inline std::string FromQt(const QString& text) { return Sjis(text.toStdString()); }

}  // namespace lyran
