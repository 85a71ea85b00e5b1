#include "core/edited_cp932.h"

#include <gtest/gtest.h>

#include "core/cp932.h"

namespace lyran {
namespace {

// A field given `shown` (CP932), then edited to read `edited` (UTF-8), gives back `expected`.
struct EditCase {
  const char* name;
  std::string shown;
  std::string edited;
  std::string expected;
};

const std::string kBad = "\xEF\xBF\xBD";   // how the field shows a byte without character

class EditedCp932Test : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditedCp932Test, KeepsTheBytesTheUserLeftAlone) {
  const EditCase& c = GetParam();
  EXPECT_EQ(EditedCp932(c.shown, c.edited), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EditedCp932Test,
    ::testing::Values(
        // Untouched: every byte as given, whatever it is.
        EditCase{"ByteFF", "!1 ABCD\xFF", "!1 ABCD" + kBad, "!1 ABCD\xFF"},
        EditCase{"LeadBeforeSpace", "\x81 x", kBad + " x", "\x81 x"},
        EditCase{"LoneLeadAtEnd", "ab\x9F", "ab" + kBad, "ab\x9F"},
        EditCase{"NecSelectedIbm", "\xED\x40", Cp932ToUtf8("\xED\x40"), "\xED\x40"},
        EditCase{"NecRowThirteen", "\x87\x90", Cp932ToUtf8("\x87\x90"), "\x87\x90"},
        EditCase{"IbmNotSign", "\xEE\xF9", Cp932ToUtf8("\xEE\xF9"), "\xEE\xF9"},
        // Typed at the end, at the start, in the middle: only that is converted.
        EditCase{"Appended", "A\xFF", "A" + kBad + "表", "A\xFF" + Sjis("表")},
        EditCase{"Prepended", "\xED\x40\x80", "新" + Cp932ToUtf8("\xED\x40") + kBad, Sjis("新") + "\xED\x40\x80"},
        EditCase{"Between", "\xA0-\xFD", kBad + "=" + kBad, "\xA0=\xFD"},
        EditCase{"Deleted", "\xFF" "abc\xFD", kBad + "ac" + kBad, "\xFF" "ac\xFD"},
        EditCase{"NoCp932Form", "a\xFF", "a" + kBad + "\xF0\x9F\x8E\xB5", "a\xFF?"},
        // A kept lead byte would take the typed "A" as its trail byte: it goes as "?".
        EditCase{"LeadWouldJoin", "x\x81", "x" + kBad + "A", "x?A"},
        EditCase{"LeadBeforeDeletedSpace", "\x81 A", kBad + "A", "?A"},
        EditCase{"Emptied", "\xFF\xFF", "", ""},
        EditCase{"FromNothing", "", "曲", Sjis("曲")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lyran
