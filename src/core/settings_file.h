// LYRAN95.INI in ProgramDir: the reader used once at start and the writer of the setup
// dialog's save button. UI thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app_state.h"

namespace lyran {

// The number rule of the settings and position files: optional blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, nothing after; nullopt when
// unparsable or beyond 32 bits.
std::optional<long> ParseSettingNumber(std::string_view text);

// What a LYRAN95.INI text gives: `start` with every setting the text holds assigned by
// its key's rule, and the hint for the order picture (" NOR", " NEW", " RND") when an
// RNDMODE line was read, nullopt when the text has none. Pure; any thread.
struct SettingsText {
  Settings settings;
  std::optional<std::string> orderHint;
};
SettingsText ParseSettingsFile(std::string_view bytes, const Settings& start);

// The file the writer makes: one line for each of the 39 settings, in sorted order, then
// the sound source page's SNDFONT, EFFECTS and MIDIOUT, each line ended by CR LF. Pure.
std::string SettingsFileText(const Settings& settings);

// Reads ProgramDir + "LYRAN95.INI" into st.settings. Returns the order picture's hint
// as ParseSettingsFile does. A missing or unreadable file leaves every default; why
// it could not be read goes into st.SettingsFileUnread.
std::optional<std::string> ReadSettingsFile(AppState& st);

// Writes SettingsFileText to ProgramDir + "LYRAN95.INI" by replace-with-rename; throws
// std::runtime_error on failure (the settings in memory stay as they are), and
// UnreadFileKept, writing nothing, over a file that could not be read. The caller shows
// the confirmation message.
void WriteSettingsFile(AppState& st);

}  // namespace lyran
