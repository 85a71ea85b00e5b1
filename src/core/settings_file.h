// LYRAN95.INI in ProgramDir: the reader used once at start and the writer of the setup
// dialog's save button. UI thread.
#pragma once

#include <optional>
#include <string>

#include "core/app_state.h"

namespace lyran {

// The number rule of the settings and position files: optional blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, nothing after; nullopt when
// unparsable or beyond 32 bits.
std::optional<long> ParseSettingNumber(std::string_view text);

// Reads ProgramDir + "LYRAN95.INI" into st.settings (through st.InitListBox). Returns
// the hint for the order picture (" NOR", " NEW", " RND") when an RNDMODE line was read,
// nullopt when the file has none. A missing or unreadable file leaves every default; why
// it could not be read goes into st.SettingsFileUnread.
std::optional<std::string> ReadSettingsFile(AppState& st);

// Writes one line for each of the 39 settings, in sorted order, then the sound source
// page's SNDFONT and EFFECTS, to ProgramDir + "LYRAN95.INI" by replace-with-rename; throws
// std::runtime_error on failure (the settings in memory stay as they are), and
// UnreadFileKept, writing nothing, over a file that could not be read. The caller shows
// the confirmation message.
void WriteSettingsFile(AppState& st);

}  // namespace lyran
