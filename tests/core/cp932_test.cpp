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

TEST(Cp932, SeparatorSearchSkipsSecondBytes) {
  const std::string path = "C:\x95\x5c\\x\\y";  // 表 ends in 0x5C
  EXPECT_EQ(FindSeparator(path, '\\'), 4u);
  EXPECT_EQ(FindLastSeparator(path, '\\'), 6u);
  EXPECT_EQ(FindSeparator("\x95\x5c", '\\'), std::string::npos);
  EXPECT_EQ(FindSeparator("a/b/c", '/', 2), 3u);
}

}  // namespace
}  // namespace lyran
