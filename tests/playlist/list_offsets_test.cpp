// Offsets written into list lines and files: only the third field changes, in the
// editor's form; the other bytes of the line and of the file (line ends, lines the
// loader sets aside, what follows a Ctrl-Z) stay as they were.
#include "playlist/list_offsets.h"

#include <gtest/gtest.h>

#include <map>

namespace lyran {
namespace {

TEST(ListOffsets, OnlyTheThirdFieldChanges) {
  struct Case {
    std::string line;
    int offset;
    std::string expected;
  } cases[] = {
      {"T\t/m/a.mid\t0\t1", -3, "T\t/m/a.mid\t-3\t1"},
      {"!1 T\t/m/a.mid\t+7\t", 2, "!1 T\t/m/a.mid\t+2\t"},
      {"\x82\xa0\t/m/\xff.mid\t\t3", 0, "\x82\xa0\t/m/\xff.mid\t+0\t3"},
      {"T\t/m/a.mid\tx\t1\tmore", 5, "T\t/m/a.mid\t+5\t1\tmore"},
      {"T\t/m/a.mid\t0", 1, "T\t/m/a.mid\t0"},   // no third TAB: nothing to replace
      {"no tabs", 1, "no tabs"},
      // 255 bytes with "0": "+2" would make 256, and the next load would cut the rank.
      {std::string(242, 't') + "\t/m/a.mid\t0\t1", 2, std::string(242, 't') + "\t/m/a.mid\t0\t1"},
      {std::string(241, 't') + "\t/m/a.mid\t+0\t1", -2, std::string(241, 't') + "\t/m/a.mid\t-2\t1"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithAutoVolume(c.line, c.offset), c.expected) << c.line;
}

TEST(ListOffsets, TheFileKeepsEveryOtherByte) {
  const std::string longLine = "L" + std::string(260, 'x') + "\t/m/a.mid\t0\t1";
  const std::string file = "A\t/m/a.mid\t0\t1\r\n"
                           "broken\t/m/a.mid\r\n"
                           "B\t/m/b.mid\t+1\t2\n"
                           "\r\n" +
                           longLine + "\r" +
                           "C\t/m/a.mid\t-4\t0\x1A"
                           "D\t/m/a.mid\t0\t1\r\n";
  EXPECT_EQ(ListFileSongPaths(file), (std::vector<std::string>{"/m/a.mid", "/m/b.mid", "/m/a.mid"}));
  const std::map<std::string, int, std::less<>> offsets = {{"/m/a.mid", -2}};
  const std::string after = WithAutoVolumes(file, [&](std::string_view path) -> std::optional<int> {
    const auto found = offsets.find(path);
    return found == offsets.end() ? std::nullopt : std::optional<int>(found->second);
  });
  EXPECT_EQ(after, "A\t/m/a.mid\t-2\t1\r\n"
                   "broken\t/m/a.mid\r\n"
                   "B\t/m/b.mid\t+1\t2\n"
                   "\r\n" +
                       longLine + "\r" +
                       "C\t/m/a.mid\t-2\t0\x1A"
                       "D\t/m/a.mid\t0\t1\r\n");
}

}  // namespace
}  // namespace lyran
