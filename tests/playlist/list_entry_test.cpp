/*
 * Checks how one TAB-separated list line is split, validated and read as numbers, mostly through
 * tables of inputs and expected results. Splitting goes by the number of TABs and leaves fields it
 * gets no value for as they were, while validation is stricter and wants exactly three. Rank and
 * volume differ too: a bad rank throws, a bad volume reads as 0. Double-byte text recurs because
 * its second byte can equal an ASCII character.
 */
#include "playlist/list_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/cp932.h"

namespace lyran {
namespace {

// Each field has its own odd value, so a field left untouched can't be mistaken for one set to
// empty, "+0" or "1".
const PlayListEntry kUnset{"t0", "p0", "v0", "r0"};

// One TAB sets the title, two add the path and force the volume to "+0", three bring in volume and
// rank. So "Title\tPath\t-3" has only two TABs and yields "+0", not "-3".
TEST(ParseListLine, SetsWhatTheTabCountProvides) {
  struct Case {
    std::string line;
    PlayListEntry want;
  } cases[] = {
      {"", kUnset},
      {"no tab at all", kUnset},
      {"Title\t", {"Title", "p0", "v0", "r0"}},
      {"Title\tPath", {"Title", "p0", "v0", "r0"}},
      {"Title\tPath\t", {"Title", "Path", "+0", "r0"}},
      {"Title\tPath\t-3", {"Title", "Path", "+0", "r0"}},            // field 3 ignored
      {"Title\tPath\t-3\t2", {"Title", "Path", "-3", "2"}},
      {"Title\tPath\t-3\t", {"Title", "Path", "-3", "1"}},            // empty rank reads M
      {"Title\tPath\t\t0", {"Title", "Path", "", "0"}},
      {"\t\t\t", {"", "", "", "1"}},
      {"Title\tPath\t+1\t\tmore", {"Title", "Path", "+1", ""}},       // 4 TABs: rank may be empty
      {"Title\tPath\t+1\t3\tmore\tand more", {"Title", "Path", "+1", "3"}},
      // A title whose double-byte characters end in 0x5C ("\") splits only at TABs.
      {"\x95\x5c\x8e\x86\tC:/\x83\x5c\x83\x74\x83\x67.MID\t+0\t1",
       {"\x95\x5c\x8e\x86", "C:/\x83\x5c\x83\x74\x83\x67.MID", "+0", "1"}},
  };
  for (const auto& c : cases) {
    // ParseListLine changes only some fields, so an entry reused between cases would carry old
    // values over.
    PlayListEntry got = kUnset;
    ParseListLine(c.line, got);
    EXPECT_EQ(got.Title, c.want.Title) << c.line;
    EXPECT_EQ(got.Path, c.want.Path) << c.line;
    EXPECT_EQ(got.AutoVolume, c.want.AutoVolume) << c.line;
    EXPECT_EQ(got.PreferenceRank, c.want.PreferenceRank) << c.line;
  }
}

// The NUL case passes a length because a string built from the bare literal would stop at "Ti" and
// be rejected for lacking TABs instead.
TEST(IsListLineValid, NeedsExactlyThreeTabsAndNoOtherControlByte) {
  struct Case {
    std::string line;
    bool valid;
  } cases[] = {
      {"", false},
      {"Title", false},
      {"Title\tPath\t+0", false},
      {"Title\tPath\t+0\t1", true},
      {"\t\t\t", true},
      {"Title\tPath\t\t", true},
      {"Title\tPath\t+0\t1\t", false},
      {"Ti\x1btle\tPath\t+0\t1", false},
      {"Title\tPath\t+0\t1\x1f", false},
      {std::string("Ti\0tle\tPath\t+0\t1", 17), false},
      {"Title\tPath\tabc\txyz", true},                              // numbers are not checked
      {"\x83\x5c\x83\x74\x83\x67\tPath\t+0\t1\x7f", true},          // double-byte text, DEL
  };
  for (const auto& c : cases) EXPECT_EQ(IsListLineValid(c.line), c.valid) << c.line;
}

// Zero takes a plus, giving the same "+0" that ParseListLine fills in for two TABs.
TEST(FormatAutoVolume, SignsEveryNumber) {
  EXPECT_EQ(FormatAutoVolume(0), "+0");
  EXPECT_EQ(FormatAutoVolume(5), "+5");
  EXPECT_EQ(FormatAutoVolume(-2), "-2");
}

// The first three bytes are looked up as a substring, so "2 !" matches across two neighbouring
// marks. Shorter text is looked up whole, which lets "!" match; empty text is the exception and
// gives false.
TEST(HasNewMark, FirstThreeBytesOccurInTheMarks) {
  struct Case {
    std::string text;
    bool marked;
  } cases[] = {
      {"!1 Song", true}, {"!2 Song", true}, {"!3 Song", true}, {"2 !Song", true},
      {" !3Song", true}, {"!1", true},      {"!", true},       {"", false},
      {"!4 Song", false}, {"!1Song", false}, {"!1\tPath", false}, {"Song !1 ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasNewMark(c.text), c.marked) << '"' << c.text << '"';
}

TEST(ListNumbers, RankIsStrictAndVolumeIsLenient) {
  EXPECT_EQ(PreferenceRankValue("0"), 0);
  EXPECT_EQ(PreferenceRankValue("-1"), -1);
  EXPECT_EQ(PreferenceRankValue("+2"), 2);
  for (const char* bad : {"", " 1", "1 ", "x", "1.0", "+", "99999999999", "$1"}) {
    try {
      PreferenceRankValue(bad);
      // Reached only when nothing was thrown. The failure is nonfatal, so the remaining inputs
      // still run.
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' は整数ではありません");
    }
  }
  // A NUL byte would cut the error text short; it shows as "\0".
  const std::pair<std::string, std::string> nul[] = {
      {std::string("\0", 1), "'\\0' は整数ではありません"},
      {std::string("1\0" "2", 3), "'1\\02' は整数ではありません"},
      {std::string("\0\0", 2), "'\\0\\0' は整数ではありません"},
  };
  // "1\0" "2" is written in two pieces because "\02" would be read as one octal escape.
  for (const auto& [field, text] : nul) {
    try {
      PreferenceRankValue(field);
      ADD_FAILURE() << "accepted a NUL";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), text);
    }
  }
  // The field reaches the error text as readable UTF-8.
  try {
    PreferenceRankValue(Sjis("エム"));
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "'エム' は整数ではありません");
  }
  EXPECT_EQ(AutoVolumeValue("+3"), 3);
  EXPECT_EQ(AutoVolumeValue("-5"), -5);
  // Empty or non-numeric volume gives 0, where the same text as a rank would throw.
  EXPECT_EQ(AutoVolumeValue(""), 0);
  EXPECT_EQ(AutoVolumeValue("loud"), 0);
}

TEST(FindText, MatchesOnlyAtCharacterStarts) {
  // 0x82 0x62 is one double-byte character whose second byte is 'b'.
  EXPECT_EQ(FindText("\x82\x62y Brahms", "by "), std::string::npos);
  // Results are byte offsets: two bytes for the character and one for the space put "by " at 3.
  EXPECT_EQ(FindText("\x82\x62 by Brahms", "by "), 3u);
  // A match may start inside a word, here at the end of "Lullaby".
  EXPECT_EQ(FindText("Lullaby by Brahms", "by "), 5u);
  EXPECT_EQ(FindText("abc", ""), 0u);
}

}  // namespace
}  // namespace lyran
