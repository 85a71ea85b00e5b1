#include "platform/process_launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

namespace fs = std::filesystem;

// touch makes exactly the file named by its one argument: a name with blanks, a
// Japanese word and shell characters arrives whole, unchanged and unexpanded.
TEST(ProcessLauncherTest, StartsWithoutShellAndConvertsToUtf8) {
  fs::path dir = fs::temp_directory_path() / ("lyran_launch_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string name = Sjis("曲の 説明 $(echo x) *.TXT");
  const std::string target = *Cp932Name(dir) + "/" + name;

  ProcessLauncher launcher;
  ASSERT_TRUE(launcher.StartDetached({"touch", target}));
  for (int i = 0; i < 100 && !FileExists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(FileExists(target));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(ProcessLauncherTest, MissingProgramIsReportedNotThrown) {
  ProcessLauncher launcher;
  EXPECT_FALSE(launcher.StartDetached({"/nonexistent/lyran-no-such-tool", "x"}));
  EXPECT_FALSE(launcher.StartDetached({}));
}

}  // namespace
}  // namespace lyran
