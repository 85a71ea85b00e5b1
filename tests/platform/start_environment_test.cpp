/*
 * Checks which directories the program settles on at start, how start parameters are split into
 * songs and list directories, and what the note on skipped songs says. The fixture clears the
 * directory variables and points HOME at a temporary directory, so the tests do not depend on the
 * real user's configuration. Each directory test changes the variables or the disk first and calls
 * the function afterwards, because the answer follows their state at that moment. The former
 * variables return when the fixture is destroyed.
 */
#include "platform/start_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace lyran {
namespace {

namespace fs = std::filesystem;

class StartEnvironmentTest : public ::testing::Test {
 protected:
  StartEnvironmentTest() {
    for (const char* name : {"LYRAN95_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // nullopt marks a variable that was unset, so the destructor can remove it again instead of
      // leaving an empty string.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::unsetenv("LYRAN95_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", home.path().c_str(), 1);
  }
  ~StartEnvironmentTest() override {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
  }
  static fs::perms Permissions(const fs::path& dir) { return fs::status(dir).permissions() & fs::perms::all; }

  // QCoreApplication holds on to argc by reference and to argv, so both are declared before app_
  // and outlive it.
  int argc_ = 1;
  char name_[16] = "start_env_test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  test::TempDir home;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The test runs outside the build tree's top (no CMakeCache.txt beside it), as an
// installed program does.
TEST_F(StartEnvironmentTest, InstalledTheUserConfigDirectoryIsMadeForTheUserAlone) {
  EXPECT_EQ(ProgramDirectory(), home.dir() + ".config/lyran95/");
  EXPECT_EQ(Permissions(home.path() / ".config/lyran95"), fs::perms::owner_all);

  ::setenv("XDG_CONFIG_HOME", (home.dir() + "cfg").c_str(), 1);
  // An absolute XDG_CONFIG_HOME replaces the whole ".config" part, not just HOME.
  EXPECT_EQ(ProgramDirectory(), home.dir() + "cfg/lyran95/");
  EXPECT_EQ(Permissions(home.path() / "cfg/lyran95"), fs::perms::owner_all);

  ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: not to be used
  EXPECT_EQ(ProgramDirectory(), home.dir() + ".config/lyran95/");
}

TEST_F(StartEnvironmentTest, AnExistingDirectoryKeepsItsPermissions) {
  fs::create_directories(home.path() / ".config/lyran95");
  const fs::perms shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(home.path() / ".config/lyran95", shared);
  ProgramDirectory();
  // Had the call applied its owner-only mode here too, 0750 would have become 0700.
  EXPECT_EQ(Permissions(home.path() / ".config/lyran95"), shared);
}

TEST_F(StartEnvironmentTest, HomeWinsAndNeedNotExist) {
  ::setenv("XDG_CONFIG_HOME", (home.dir() + "cfg").c_str(), 1);
  ::setenv("LYRAN95_HOME", (home.dir() + "mine").c_str(), 1);
  EXPECT_EQ(ProgramDirectory(), home.dir() + "mine/");
  // The chosen path is only returned, not created, and the lower-ranking XDG directory is not made
  // on the side.
  EXPECT_FALSE(fs::exists(home.path() / "mine"));
  EXPECT_FALSE(fs::exists(home.path() / "cfg"));
}

TEST_F(StartEnvironmentTest, ShippedFilesLieInTheDataDirectoryBesideBin) {
  // cleanPath resolves the ".." and drops a trailing slash, hence the slash added back.
  const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/lyran95") + "/";
  EXPECT_EQ(ShippedFilesDirectory(), expected.toStdString());
}

TEST_F(StartEnvironmentTest, FilesAreSongsAndEverythingElseKeepsItsPlaceAsAListDirectory) {
  fs::create_directories(home.path() / "lists");
  home.write("tune.MID", "MThd");
  home.write("notes.txt", "x");
  // For paths that do not exist the ending decides: "missing.midi" is a song, "/no/such/dir" a
  // directory. An existing file is a song whatever its ending, as "notes.txt" shows. Songs come
  // back absolute, resolved against the second argument, while directories stay as typed.
  const StartParameters split = SplitStartParameters(
      {"lists", "tune.MID", "", "/no/such/dir", "missing.midi", QString::fromStdString(home.file("notes.txt"))},
      QString::fromStdString(home.path().string()));
  EXPECT_EQ(split.directories, QStringList({"lists", "", "/no/such/dir"}));
  EXPECT_EQ(split.songs, QStringList({QString::fromStdString(home.file("tune.MID")),
                                      QString::fromStdString(home.file("missing.midi")),
                                      QString::fromStdString(home.file("notes.txt"))}));
}

// Only the first song plays; the box names the others, ten at most, and counts the rest.
TEST_F(StartEnvironmentTest, SongsAfterTheFirstAreNamedInOneNote) {
  EXPECT_EQ(SkippedSongsNote({}), QString());
  EXPECT_EQ(SkippedSongsNote({"/m/a.mid"}), QString());
  EXPECT_EQ(SkippedSongsNote({"/m/a.mid", "/m/b.mid"}),
            QStringLiteral("再生できるのは一度に一曲です。/m/b.mid は再生しません"));
  EXPECT_EQ(SkippedSongsNote({"/m/a.mid", "/m/b.mid", "/m/c.mid"}),
            QStringLiteral("再生できるのは一度に一曲です。次の 2 曲は再生しません:\n/m/b.mid\n/m/c.mid"));
  QStringList many{"/m/first.mid"};
  for (int i = 1; i <= 12; ++i) many << QStringLiteral("/m/%1.mid").arg(i);
  const QStringList lines = SkippedSongsNote(many).split(QLatin1Char('\n'));
  // Twelve skipped songs give one heading, ten names and one line for the remaining 12 - 10 = 2.
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines[0], QStringLiteral("再生できるのは一度に一曲です。次の 12 曲は再生しません:"));
  EXPECT_EQ(lines[1], QStringLiteral("/m/1.mid"));
  EXPECT_EQ(lines[10], QStringLiteral("/m/10.mid"));
  EXPECT_EQ(lines[11], QStringLiteral("ほか 2 曲"));
}

}  // namespace
}  // namespace lyran
