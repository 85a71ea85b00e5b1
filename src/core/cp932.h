// CP932 (Shift-JIS) text: every text inside core, playlist, player and convert is CP932
// bytes in a std::string. Conversion to Unicode for display and to UTF-8 for the file
// system happens only here. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lyran {

// Longest text the program keeps in one line, field, path or command line.
inline constexpr std::size_t kShortStringMax = 255;

// Cuts a text to kShortStringMax bytes (a double-byte character may be split, as the
// original short strings were).
std::string ShortString(std::string_view text);

// True for a byte that opens a double-byte CP932 character.
bool IsLeadByte(unsigned char byte);

// Position of the first `separator` at or after `from` that is a character of its own,
// never the second byte of a double-byte character; npos when there is none.
std::size_t FindSeparator(std::string_view text, char separator, std::size_t from = 0);
// Position of the last such separator; npos when there is none.
std::size_t FindLastSeparator(std::string_view text, char separator);

// CP932 to UTF-8 for display: never fails; an invalid or cut byte becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// CP932 to UTF-8 for an error text, which goes on as a C string: as Cp932ToUtf8, with
// each NUL byte shown as "\0" so that the text does not end there.
std::string Cp932ToMessage(std::string_view cp932);
// UTF-8 to CP932; nullopt when a character has no CP932 form of its own (none at all, or
// one that reads back as another character).
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// UTF-8 literal of the source code to CP932; a character without CP932 form becomes "?".
std::string Sjis(std::string_view utf8Literal);

}  // namespace lyran
