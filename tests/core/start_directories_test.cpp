/*
 * Checks which directories a start uses: the program directory stays as given, while the first two
 * parameters replace the directories of the two play lists. An empty parameter keeps the program
 * directory for its list, and a third one is ignored.
 */
#include "core/start_directories.h"

#include <gtest/gtest.h>

namespace lyran {
namespace {

TEST(StartDirectories, ParametersMoveOnlyThePlayListFiles) {
  struct Case {
    std::vector<std::string> params;
    std::string list0, list1;
  } cases[] = {
      {{}, "/opt/ly/", "/opt/ly/"},
      {{"/lists"}, "/lists/", "/opt/ly/"},
      {{"/lists/", "/other"}, "/lists/", "/other/"},
      {{"", "/other/"}, "/opt/ly/", "/other/"},
      {{"rel", ""}, "rel/", "/opt/ly/"},
      {{"/a", "/b", "/c"}, "/a/", "/b/"},
  };
  for (const auto& c : cases) {
    AppState st;
    SetStartDirectories(st, "/opt/ly/", c.params);
    EXPECT_EQ(st.ProgramDir, "/opt/ly/");
    EXPECT_EQ(st.List0FileDir, c.list0) << c.params.size();
    EXPECT_EQ(st.List1FileDir, c.list1) << c.params.size();
    EXPECT_EQ(st.List0File(), c.list0 + "LYRAN.DT0");
  }
}

// The cut to 255 characters leaves no room for the closing slash.
TEST(StartDirectories, ALongParameterStaysAShortString) {
  AppState st;
  SetStartDirectories(st, "/p/", {std::string(300, 'x')});
  EXPECT_EQ(st.List0FileDir, std::string(255, 'x'));
}

}  // namespace
}  // namespace lyran
