// LYRAN95.POS in ProgramDir: the five saved window positions. UI thread.
#pragma once

#include "core/app_state.h"

namespace lyran {

// Reads the position file into st.positions. Returns true when the main window is to be
// placed by its saved position, false for fixed placement (no or unreadable file,
// POSCTRL 1, or an unusable MANHPOS or MANVPOS).
bool ReadPositionFile(AppState& st);

// Writes the five positions by replace-with-rename; throws std::runtime_error on failure.
void WritePositionFile(const AppState& st);

}  // namespace lyran
