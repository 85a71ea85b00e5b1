// The program's own file access: the readers never wait on what lies in a file's place,
// a save writes through a symbolic link instead of replacing it, a failed save leaves no
// new file, and what a killed save left is cleared only where it is the program's own.
#include "core/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/no_wait.h"
#include "support/odd_files.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

namespace fs = std::filesystem;
using test::OddKind;
using test::TempDir;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every name under the directory, as paths relative to it.
std::vector<std::string> Tree(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    names.push_back(entry.path().lexically_relative(dir.path()).string());
  // Directory iteration has no fixed order; sorting lets the tests compare whole lists. Links are
  // listed by name, and linked directories are not entered.
  std::sort(names.begin(), names.end());
  return names;
}

// Opening a FIFO for reading normally blocks until someone opens it for writing, so each reader
// runs under ReturnsWithoutWaiting. Every reader meets every odd file in a fresh directory.
TEST(FileReaders, RefuseWhatIsNoRegularFileAtOnce) {
  const struct Reader {
    const char* name;
    std::function<void(const std::string&)> read;
  } readers[] = {
      {"ReadWholeFile", [](const std::string& path) { ReadWholeFile(path); }},
      {"ReadFirstBytes", [](const std::string& path) { ReadFirstBytes(path, 4); }},
      {"ReadFilePieces", [](const std::string& path) { ReadFilePieces(path, [](std::string_view) { return true; }); }},
  };
  const struct Case {
    OddKind kind;
    // When set, the reader is given a symbolic link to the odd file, and the error must name the
    // link's path, the one the caller asked for.
    bool throughLink;
    const char* reason;
  } cases[] = {
      {OddKind::Fifo, false, "通常のファイルではありません"},
      {OddKind::Fifo, true, "通常のファイルではありません"},
      {OddKind::Directory, false, "ディレクトリです"},
      {OddKind::Socket, false, "通常のファイルではありません"},
  };
  for (const Case& c : cases) {
    for (const Reader& reader : readers) {
      TempDir dir;
      const std::string odd = dir.file("odd");
      test::MakeOdd(c.kind, odd);
      const std::string path = c.throughLink ? dir.file("LYRAN.DT0") : odd;
      // The link's text is relative and resolves against the link's own directory, where "odd"
      // lies.
      if (c.throughLink) fs::create_symlink("odd", path);
      const std::string what = std::string(reader.name) + " of a " + test::OddKindName(c.kind) +
                               (c.throughLink ? " behind a link" : "");
      std::string error;
      const bool returned = test::ReturnsWithoutWaiting(
          [&] {
            // A refusal arrives as an exception and is kept as text. A reader that returned
            // without throwing leaves error empty and fails the check on the message below.
            try {
              reader.read(path);
            } catch (const std::runtime_error& e) {
              error = e.what();
            }
          },
          {odd});
      EXPECT_TRUE(returned) << what << " waited";
      EXPECT_TRUE(Contains(error, path) && Contains(error, c.reason)) << what << ": " << error;
    }
  }
}

// The copy to the other list appends to its file, and a save writes its new file: a
// FIFO that no one reads in either place is refused at once, not waited on.
TEST(FileWriters, RefuseAFifoWithoutWaiting) {
  // Opening a FIFO for writing blocks as well until it has a reader. An append meets the FIFO at
  // the file's own path, a save at the path with ".new~" added, where it writes first.
  const struct {
    const char* what;
    const char* fifo;
    std::function<void(const TempDir&)> write;
  } cases[] = {
      {"an append to the other list", "LYRAN.DT1", [](const TempDir& d) { AppendToFile(d.file("LYRAN.DT1"), "a\tp\t+0\t1\r\n"); }},
      {"a save whose new file is a FIFO", "LYRAN.DT0.new~", [](const TempDir& d) { WriteFileReplacing(d.file("LYRAN.DT0"), "x"); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    test::MakeOdd(OddKind::Fifo, dir.file(c.fifo));
    std::string error;
    EXPECT_TRUE(test::ReturnsWithoutWaiting(
        [&] {
          try {
            c.write(dir);
          } catch (const std::runtime_error& e) {
            error = e.what();
          }
        },
        {dir.file(c.fifo)}))
        << c.what << " waited";
    // "LYRAN.DT" is common to both rows' names, so this asks that the error name the file, and it
    // fails if nothing was thrown.
    EXPECT_TRUE(Contains(error, "LYRAN.DT")) << c.what << ": " << error;
    // The refused write must leave the FIFO in place, since it did not make it.
    EXPECT_TRUE(fs::is_fifo(dir.path() / c.fifo)) << c.what;
  }
}

// The text is 13 bytes long, so a limit of 13 still returns all of it, while 12 gives nullopt and
// not a shortened text.
TEST(FileReaders, ReadRegularFilesAndLinksToThem) {
  TempDir dir;
  dir.write("song.mid", "MThd and more");
  fs::create_symlink("song.mid", dir.path() / "link.mid");
  for (const char* name : {"song.mid", "link.mid"}) {
    EXPECT_EQ(ReadWholeFile(dir.file(name)), "MThd and more");
    EXPECT_EQ(ReadFirstBytes(dir.file(name), 4), "MThd");
    EXPECT_EQ(ReadWholeFileUpTo(dir.file(name), 13), "MThd and more");
    EXPECT_EQ(ReadWholeFileUpTo(dir.file(name), 12), std::nullopt);
    std::string pieces;
    // How the file is cut into pieces is left open, so the joined text is compared. A piece is a
    // view, and its bytes are copied here while the call lasts.
    ReadFilePieces(dir.file(name), [&](std::string_view piece) {
      pieces += piece;
      return true;
    });
    EXPECT_EQ(pieces, "MThd and more");
  }
  try {
    ReadWholeFile(dir.file("missing.mid"));
    ADD_FAILURE() << "a missing file was read";
  } catch (const FileReadError& e) {
    // Reason holds the bare cause without the path, so it can be compared as a whole.
    EXPECT_EQ(e.Reason(), "見つかりません");
  }
}

// The link's place, what it points at, and where the bytes must land.
struct LinkCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> links;   // link name, its text
  std::vector<std::string> dirs;
  std::string saved;    // the path the program saves to
  std::string target;   // where the bytes land
  // False makes the link dangle: the save then has to create the target, not overwrite it.
  bool targetThere;
};

// A save that renamed its new file over the given path would turn the link into a plain file. The
// bytes must land where the last link points, each link's text read from the link's own directory:
// "../dots/pos" in home leads to dots/pos.
TEST(WriteFileReplacing, WritesThroughSymbolicLinksSoThatTheyStayLinks) {
  const LinkCase cases[] = {
      {"a link beside its target", {{"LYRAN95.INI", "real.ini"}}, {}, "LYRAN95.INI", "real.ini", true},
      {"a link into another directory", {{"LYRAN.DT0", "sync/LYRAN.DT0"}}, {"sync"}, "LYRAN.DT0", "sync/LYRAN.DT0", true},
      {"a link up and over", {{"home/LYRAN95.POS", "../dots/pos"}}, {"home", "dots"}, "home/LYRAN95.POS", "dots/pos", true},
      {"two links in a row", {{"LYRAN.DT1", "mid"}, {"mid", "sync/list"}}, {"sync"}, "LYRAN.DT1", "sync/list", true},
      {"a link to nothing", {{"LYRAN95.NG0", "sync/NG0"}}, {"sync"}, "LYRAN95.NG0", "sync/NG0", false},
  };
  for (const LinkCase& c : cases) {
    TempDir dir;
    for (const std::string& d : c.dirs) fs::create_directories(dir.path() / d);
    if (c.targetThere) dir.write(c.target, "old\r\n");
    for (const auto& [link, text] : c.links) fs::create_symlink(text, dir.path() / link);
    // Taken before the save. For a dangling link the target is added by hand, as the one name the
    // save may bring in; any ".new~" left behind would then show up as a difference.
    std::vector<std::string> before = Tree(dir);
    if (!c.targetThere) before.push_back(c.target);
    std::sort(before.begin(), before.end());

    WriteFileReplacing(dir.file(c.saved), "new\r\n");
    EXPECT_EQ(dir.read(c.target), "new\r\n") << c.what;
    for (const auto& [link, text] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir.path() / link)) << c.what << ": " << link;
      // read_symlink throws when the path is no link, so the text is compared only if the check
      // above held.
      if (fs::is_symlink(dir.path() / link)) EXPECT_EQ(fs::read_symlink(dir.path() / link), text) << c.what;
    }
    EXPECT_EQ(Tree(dir), before) << c.what;   // no new file left anywhere
  }
}

// The absolute form of a link, and a write that fails behind a link.
TEST(WriteFileReplacing, AFailedWriteBehindALinkLeavesTheTargetWholeAndNoNewFile) {
  // The old text has 100 bytes and the new one 200, with a limit of 50 between them and success:
  // the write fails partway, and the target must still hold its old 100 bytes.
  TempDir dir;
  fs::create_directory(dir.path() / "sync");
  const std::string old = std::string(100, 'o');
  dir.write("sync/LYRAN.DT0", old);
  fs::create_symlink(dir.path() / "sync/LYRAN.DT0", dir.path() / "LYRAN.DT0");
  {
    // The block ends the limit's life before the checks and the second save, which has to succeed
    // through the same link.
    test::FileSizeLimit limit(50);
    try {
      WriteFileReplacing(dir.file("LYRAN.DT0"), std::string(200, 'n'));
      ADD_FAILURE() << "the write went past the file size limit";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(Contains(e.what(), "LYRAN.DT0") && Contains(e.what(), "ファイルの大きさの上限を超えます")) << e.what();
    }
  }
  EXPECT_EQ(dir.read("sync/LYRAN.DT0"), old);
  // The new file would lie in sync, beside the target, so the whole tree is compared and not just
  // the link's directory.
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"LYRAN.DT0", "sync", "sync/LYRAN.DT0"}));
  WriteFileReplacing(dir.file("LYRAN.DT0"), "absolute\r\n");
  EXPECT_EQ(dir.read("sync/LYRAN.DT0"), "absolute\r\n");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "LYRAN.DT0"));
}

// a points to b and b back to a, so following them reaches no file. The save must give up with an
// error of its own, and both links must remain.
TEST(WriteFileReplacing, ALoopOfLinksIsRefusedWithoutWritingAnything) {
  TempDir dir;
  fs::create_symlink("b", dir.path() / "a");
  fs::create_symlink("a", dir.path() / "b");
  try {
    WriteFileReplacing(dir.file("a"), "x");
    ADD_FAILURE() << "a loop of links was written";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(Contains(e.what(), "シンボリックリンクが循環しています")) << e.what();
  }
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"a", "b"}));
}

// The leftover is the path with ".new~" added, after links are followed. It goes only if it is a
// regular file and a regular file also stands at the path itself; otherwise it may be the sole
// copy or belong to someone else.
TEST(RemoveLeftNewFile, RemovesOnlyTheSavesOwnNewFileBesideAFileThatIsThere) {
  struct Case {
    const char* what;
    // Builds the directory for one row; path is then what RemoveLeftNewFile is given, and after
    // lists every name that must remain.
    std::function<void(const TempDir&)> make;
    std::string path;
    std::vector<std::string> after;
  } cases[] = {
      {"a new file beside its file",
       [](const TempDir& d) {
         d.write("LYRAN95.INI", "kept");
         d.write("LYRAN95.INI.new~", "half");
       },
       "LYRAN95.INI", {"LYRAN95.INI"}},
      {"a new file without its file may be the only copy",
       [](const TempDir& d) { d.write("LYRAN.DT0.new~", "all"); },
       "LYRAN.DT0", {"LYRAN.DT0.new~"}},
      {"a directory of that name",
       [](const TempDir& d) {
         d.write("LYRAN95.POS", "kept");
         fs::create_directory(d.path() / "LYRAN95.POS.new~");
       },
       "LYRAN95.POS", {"LYRAN95.POS", "LYRAN95.POS.new~"}},
      {"a link of that name",
       [](const TempDir& d) {
         d.write("LYRAN95.POS", "kept");
         d.write("elsewhere", "not ours");
         fs::create_symlink("elsewhere", d.path() / "LYRAN95.POS.new~");
       },
       "LYRAN95.POS", {"LYRAN95.POS", "LYRAN95.POS.new~", "elsewhere"}},
      {"other names",
       [](const TempDir& d) {
         d.write("LYRAN.DT1", "kept");
         d.write("LYRAN.DT1.new", "not ours");
         d.write("LYRAN.DT1~", "not ours");
         d.write("lyran.dt1.new~", "not ours");
       },
       "LYRAN.DT1", {"LYRAN.DT1", "LYRAN.DT1.new", "LYRAN.DT1~", "lyran.dt1.new~"}},
      {"the save's new file lies beside a link's target",
       [](const TempDir& d) {
         // The path given is the link, yet the leftover to clear is in sync, where a save through
         // this link would have written it.
         d.write("sync/LYRAN.DT0", "kept");
         d.write("sync/LYRAN.DT0.new~", "half");
         fs::create_symlink("sync/LYRAN.DT0", d.path() / "LYRAN.DT0");
       },
       "LYRAN.DT0", {"LYRAN.DT0", "sync", "sync/LYRAN.DT0"}},
      {"a directory in the file's place",
       [](const TempDir& d) {
         // A directory at the path does not count as the saved file, so the leftover is kept, as
         // if the file were missing.
         fs::create_directory(d.path() / "LYRAN95.NG0");
         d.write("LYRAN95.NG0.new~", "all");
       },
       "LYRAN95.NG0", {"LYRAN95.NG0", "LYRAN95.NG0.new~"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.make(dir);
    RemoveLeftNewFile(dir.file(c.path));
    std::vector<std::string> after = c.after;
    // Puts the row's names into the order Tree gives, so a row may list them in any order.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(Tree(dir), after) << c.what;
  }
}

}  // namespace
}  // namespace lyran
