// What a save ended by a kill leaves beside the program's files goes at start: the new
// file of each file the program saves whole, where that file is, and nothing else.
#include "playlist/saved_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace lyran {
namespace {

std::vector<std::string> Tree(const test::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(dir.path()).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RemoveLeftNewFiles, ClearsTheNewFilesOfEverySavedFileThatIsThere) {
  test::TempDir home;
  AppState st;
  st.ProgramDir = home.dir() + "prog/";
  st.List0FileDir = home.dir() + "list0/";
  st.List1FileDir = home.dir() + "list1/";
  for (const char* name : {"list0/LYRAN.DT0", "list1/LYRAN.DT1", "prog/LYRAN95.INI", "prog/LYRAN95.POS",
                           "prog/LYRAN95.NG0"}) {
    home.write(name, "whole");
    home.write(std::string(name) + ".new~", "half");
  }
  home.write("prog/LYRAN95.NG1.new~", "the only copy");    // its file is not there
  home.write("prog/LYRAN.DT0.new~", "not where list 0 lies");
  home.write("prog/notes.txt.new~", "another program's");
  home.write("list1/LYRAN.DT0.new~", "not where list 0 lies");

  RemoveLeftNewFiles(st);
  EXPECT_EQ(Tree(home), (std::vector<std::string>{
                            "list0/LYRAN.DT0", "list1/LYRAN.DT0.new~", "list1/LYRAN.DT1", "prog/LYRAN.DT0.new~",
                            "prog/LYRAN95.INI", "prog/LYRAN95.NG0", "prog/LYRAN95.NG1.new~", "prog/LYRAN95.POS",
                            "prog/notes.txt.new~"}));
}

}  // namespace
}  // namespace lyran
