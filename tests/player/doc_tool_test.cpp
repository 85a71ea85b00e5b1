/*
 * Follows a tool setting from its text to the started process: SplitCommandWords cuts it into
 * words, DocToolCommand puts the document after them as the last word, and RunDocTool hands the
 * result to a Launcher.
 */
#include "player/doc_tool.h"

#include <gtest/gtest.h>

#include "core/cp932.h"

namespace lyran {
namespace {

using Words = std::vector<std::string>;

TEST(DocToolTest, SplitsCommandsIntoWords) {
  const std::pair<const char*, Words> cases[] = {
      {"mousepad", {"mousepad"}},
      {"  gedit   --new-window\t", {"gedit", "--new-window"}},
      {"\"/opt/My Editor/edit\" -r", {"/opt/My Editor/edit", "-r"}},
      {"a\" b \"c", {"a b c"}},
      {"x \"\" y", {"x", "", "y"}},
      {"kate; rm -rf ~", {"kate;", "rm", "-rf", "~"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [command, words] : cases) EXPECT_EQ(SplitCommandWords(command), words) << command;
}

TEST(DocToolTest, DocumentIsOneWholeWordAfterTheTool) {
  // The name must stay one unchanged word, so it cannot go through the splitter, which cuts at
  // blanks and takes out quotes.
  const std::string doc = Sjis("/home/u/曲 集/$(reboot) `x` 'a\"b'.TXT");
  EXPECT_EQ(DocToolCommand("", doc), (Words{"xdg-open", doc}));
  EXPECT_EQ(DocToolCommand("  ", doc), (Words{"xdg-open", doc}));
  EXPECT_EQ(DocToolCommand("less -N", doc), (Words{"less", "-N", doc}));
}

TEST(DocToolTest, RunStartsTheToolOnceAndIgnoresItsResult) {
  struct RefusingLauncher : Launcher {
    bool StartDetached(const Words& w) override {
      started.push_back(w);
      // The refusal must neither raise an error nor cause a second start.
      return false;
    }
    std::vector<Words> started;
  } launcher;
  Settings settings;
  settings.EDTPATH = "mousepad";
  RunDocTool(settings, launcher, "/m/SONG.TXT");
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], (Words{"mousepad", "/m/SONG.TXT"}));
}

}  // namespace
}  // namespace lyran
