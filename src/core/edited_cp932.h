// A CP932 text shown in an edit field and taken back after the user edited it: what the
// user left as it was keeps its bytes, only what the user typed is converted. A title
// read from a file may hold bytes that have no character (shown as U+FFFD) or characters
// that CP932 writes two ways; converting the whole field back would change them. Pure
// function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace lyran {

// `shown` is the CP932 text the field was given, `edited` the field's text now (UTF-8).
// The characters the two share at the start and at the end keep the bytes of `shown`;
// the text between them is converted, a character without CP932 form becoming "?".
// The result always reads back as the field shows it, but for the "?" marks.
std::string EditedCp932(std::string_view shown, std::string_view edited);

}  // namespace lyran
