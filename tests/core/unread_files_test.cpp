// LYRAN95.INI and LYRAN95.POS that are there but could not be read: the program starts
// with the defaults, and the save button and the power button never write over them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/file_system.h"
#include "core/position_file.h"
#include "core/settings_file.h"
#include "support/no_wait.h"
#include "support/odd_files.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr int kSkipped = 77;

// Runs `body` as a user who is not root, so that a file of mode 000 is one it cannot read
// (root reads every file): in a child process that gives root up, the directory opened
// to everyone for the while. Its exit code: 0 when the body's checks held, kSkipped when
// root cannot be given up here.
int AsUserWhoCannotReadIt(const TempDir& dir, const std::function<bool()>& body) {
  if (::geteuid() != 0) return body() ? 0 : 1;
  fs::permissions(dir.path(), fs::perms::all);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kSkipped);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  fs::permissions(dir.path(), fs::perms::owner_all);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

enum class Unread { Directory, Fifo, NoPermission };

struct Saved {
  const char* name;
  // Reads the file in as the program does at start; false when it took the defaults.
  std::function<bool(AppState&)> read;
  std::function<void(AppState&)> write;
  const char* refusal;
};

TEST(UnreadFiles, AreNeverWrittenOver) {
  const Saved files[] = {
      {"LYRAN95.INI",
       [](AppState& st) {
         ReadSettingsFile(st);
         return st.settings.PLAYMOD != 5;
       },
       [](AppState& st) { WriteSettingsFile(st); }, "設定ファイル「"},
      {"LYRAN95.POS", [](AppState& st) { return ReadPositionFile(st); },
       [](AppState& st) { WritePositionFile(st); }, "位置情報ファイル「"},
  };
  const struct Case {
    Unread kind;
    const char* what;
    const char* reason;
  } cases[] = {
      {Unread::Directory, "a directory", "ディレクトリです"},
      {Unread::Fifo, "a FIFO", "通常のファイルではありません"},
      {Unread::NoPermission, "a file without read permission", "アクセスが許可されていません"},
  };
  const std::string content = "PLAYMOD=1\r\nMANHPOS=100\r\nMANVPOS=50\r\n";
  for (const Saved& file : files) {
    for (const Case& c : cases) {
      TempDir dir;
      const std::string path = dir.file(file.name);
      switch (c.kind) {
        case Unread::Directory: test::MakeOdd(test::OddKind::Directory, path); break;
        case Unread::Fifo: test::MakeOdd(test::OddKind::Fifo, path); break;
        case Unread::NoPermission:
          dir.write(file.name, content);
          fs::permissions(path, fs::perms::none);
          break;
      }
      const std::string what = std::string(file.name) + " as " + c.what;
      const std::string expected = std::string(file.refusal) + path + "」は読み込めなかったので、書き込みません: " + c.reason;
      const int result = AsUserWhoCannotReadIt(dir, [&] {
        AppState st;
        st.ProgramDir = dir.dir();
        bool held = true;
        bool tookDefaults = false;
        held &= test::ReturnsWithoutWaiting([&] { tookDefaults = !file.read(st); }, {path});
        held &= tookDefaults;
        try {
          file.write(st);
          held = false;
        } catch (const std::runtime_error& e) {
          held &= e.what() == expected;
          if (e.what() != expected) std::fprintf(stderr, "%s\n", e.what());
        }
        return held;
      });
      if (result == kSkipped) {
        std::fprintf(stderr, "%s: root cannot be given up here\n", what.c_str());
        continue;
      }
      EXPECT_EQ(result, 0) << what;
      switch (c.kind) {
        case Unread::Directory: EXPECT_TRUE(fs::is_directory(path)) << what; break;
        case Unread::Fifo: EXPECT_TRUE(fs::is_fifo(path)) << what; break;
        case Unread::NoPermission:
          fs::permissions(path, fs::perms::owner_read);
          EXPECT_EQ(dir.read(file.name), content) << what;
          break;
      }
      EXPECT_FALSE(dir.exists(std::string(file.name) + ".new~")) << what;
    }
  }
}

// A file that is not there, or one that was read, is written as always; a link to one
// stays a link.
TEST(UnreadFiles, MissingAndReadFilesAreWritten) {
  TempDir dir;
  AppState st;
  st.ProgramDir = dir.dir();
  EXPECT_FALSE(ReadPositionFile(st));
  ReadSettingsFile(st);
  WriteSettingsFile(st);
  WritePositionFile(st);
  EXPECT_TRUE(dir.exists("LYRAN95.INI"));
  EXPECT_TRUE(dir.exists("LYRAN95.POS"));

  fs::create_directory(dir.path() / "dots");
  fs::rename(dir.path() / "LYRAN95.INI", dir.path() / "dots/ini");
  fs::create_symlink("dots/ini", dir.path() / "LYRAN95.INI");
  AppState again;
  again.ProgramDir = dir.dir();
  ReadSettingsFile(again);
  again.settings.PLAYMOD = 2;
  WriteSettingsFile(again);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "LYRAN95.INI"));
  EXPECT_NE(dir.read("dots/ini").find("PLAYMOD=2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lyran
