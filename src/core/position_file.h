// LYRAN95.POS in ProgramDir: the five saved window positions. UI thread.
#pragma once

#include "core/app_state.h"

namespace lyran {

// Reads the position file into st.positions. Returns true when the main window is to be
// placed by its saved position, false for fixed placement (no or unreadable file,
// POSCTRL 1, or an unusable MANHPOS or MANVPOS). Why a file could not be read goes into
// st.PositionFileUnread.
bool ReadPositionFile(AppState& st);

// Writes the five positions by replace-with-rename; throws std::runtime_error on failure,
// and UnreadFileKept, writing nothing, over a file that could not be read.
void WritePositionFile(const AppState& st);

}  // namespace lyran
