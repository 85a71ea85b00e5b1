// LYRAN95.POS in ProgramDir: the five saved window positions. The file's text is made
// and taken apart by pure functions (any thread); reading and writing the file is for
// the UI thread.
#pragma once

#include <string>
#include <string_view>

#include "core/app_state.h"

namespace lyran {

// The positions a LYRAN95.POS text gives: `start` with each position the text holds a
// line for assigned (an unusable value gives -999, for VIWSIZE 0). Pure.
Positions ParsePositionFile(std::string_view bytes, const Positions& start);

// The writer's five lines, each ended by CR LF. Pure.
std::string PositionFileText(const Positions& positions);

// Reads the position file into st.positions. Returns true when the main window is to be
// placed by its saved position, false for fixed placement (no or unreadable file,
// POSCTRL 1, or an unusable MANHPOS or MANVPOS). Why a file could not be read goes into
// st.PositionFileUnread.
bool ReadPositionFile(AppState& st);

// Writes the five positions by replace-with-rename; throws std::runtime_error on failure,
// and UnreadFileKept, writing nothing, over a file that could not be read.
void WritePositionFile(const AppState& st);

}  // namespace lyran
