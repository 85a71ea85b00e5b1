// The file size limit with the signal caught as the program catches it at start: a save
// past the limit fails with its message and leaves the old file whole, the program goes
// on, and a program it starts gets the signal's default back.
#include "platform/file_size_signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_system.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

TEST(FileSizeSignal, AWritePastTheLimitFailsAndTheProgramGoesOn) {
  test::TempDir dir;
  const std::string old = "old\r\n";
  dir.write("LYRAN.DT0", old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);   // as a shell starts the program
    CatchFileSizeSignal();
    rlimit size{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &size);
    int code = 1;
    try {
      WriteFileReplacing(dir.file("LYRAN.DT0"), std::string(200, 'n'));
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()).find("ファイルの大きさの上限を超えます") != std::string::npos) code = 0;
    }
    const std::string status = dir.file("status");
    if (std::system(("grep SigIgn /proc/self/status > '" + status + "'").c_str()) != 0) code = 2;
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.read("LYRAN.DT0"), old);
  EXPECT_FALSE(dir.exists("LYRAN.DT0.new~"));
  std::ifstream in(dir.file("status"));
  std::string label, mask;
  in >> label >> mask;
  ASSERT_EQ(label, "SigIgn:");
  EXPECT_EQ(std::stoull(mask, nullptr, 16) & (1ull << (SIGXFSZ - 1)), 0u) << mask;
}

}  // namespace
}  // namespace lyran
