#include "core/cp932.h"

#include <gtest/gtest.h>

namespace lyran {
namespace {

TEST(Cp932, ConvertsBothWaysAndNeverFailsForDisplay) {
  EXPECT_EQ(Sjis("表示"), "\x95\x5c\x8e\xa6");
  EXPECT_EQ(Cp932ToUtf8("\x95\x5c\x8e\xa6"), "表示");
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");          // cut double-byte character
  EXPECT_EQ(Cp932ToUtf8("\xA0z"), "\xEF\xBF\xBDz");          // byte with no character
  EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x8E\xB5"), std::nullopt);  // no CP932 form
  EXPECT_EQ(ShortString(std::string(300, 'a')).size(), 255u);
}

// A name on disk holding one of these could not be opened again by its CP932 form.
TEST(Cp932, ANameWhoseCp932FormReadsBackAsAnotherHasNone) {
  EXPECT_EQ(Utf8ToCp932("\xE3\x80\x9C.mid"), std::nullopt);  // WAVE DASH, 0x8160 is FULLWIDTH TILDE
  EXPECT_EQ(Utf8ToCp932("\xE2\x80\x96"), std::nullopt);      // DOUBLE VERTICAL LINE, 0x8161 is PARALLEL TO
  EXPECT_EQ(Utf8ToCp932("\xC2\xA5"), std::nullopt);           // YEN SIGN would become "\\"
  EXPECT_EQ(Utf8ToCp932("\xEF\xBD\x9E"), "\x81\x60");         // FULLWIDTH TILDE is 0x8160 itself
  EXPECT_EQ(Utf8ToCp932("表示 ソフト 能力 ～ ① ￢ ＼"), Sjis("表示 ソフト 能力 ～ ① ￢ ＼"));
  EXPECT_EQ(Sjis("\xE3\x80\x9C"), "\x81\x60");                // a literal still gets the nearest form
}

TEST(Cp932, SeparatorSearchSkipsSecondBytes) {
  const std::string path = "C:\x95\x5c\\x\\y";  // 表 ends in 0x5C
  EXPECT_EQ(FindSeparator(path, '\\'), 4u);
  EXPECT_EQ(FindLastSeparator(path, '\\'), 6u);
  EXPECT_EQ(FindSeparator("\x95\x5c", '\\'), std::string::npos);
  EXPECT_EQ(FindSeparator("a/b/c", '/', 2), 3u);
  EXPECT_EQ(FindLastSeparator("\x81\x81\x60", '\x81'), 0u);  // the second 0x81 is a second byte
}

}  // namespace
}  // namespace lyran
