/*
 * Checks how a title is taken from the raw bytes of a MIDI file, with the file name as fallback.
 * The search doesn't walk the tracks: it gathers a head of at most 255 bytes, ending early at an
 * empty line or a Ctrl-Z, and looks there for FF 03 or FF 01 followed by a length byte. One table
 * feeds bytes straight to MidiTitleFromBytes; the later tests go through ReadMidiTitle and real
 * files.
 */
#include "playlist/midi_title.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "support/midi_file.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using test::Bytes;
using test::EndOfTrack;
using test::Ev;
using test::OneTrackSong;

// A one-track song whose first events are `events`, with nothing in its header or track
// length that reads as a CR or Ctrl-Z.
std::string SongStartingWith(const std::string& events) { return OneTrackSong(events + EndOfTrack()); }
// The size is written as a single byte, which is a valid MIDI length only up to 127, so keep the
// texts short.
std::string Meta(int kind, const std::string& text) {
  return Ev(0, {0xFF, kind, static_cast<int>(text.size())}) + text;
}

// The first FF 03 and the first FF 01 compete, and the earlier one with a nonzero length wins.
// Control bytes are then removed, and if nothing but spaces is left the file name is used. In the
// "length past the head" case 7 bytes precede the text, so a stated length of 252 yields only the
// 248 that fit in 255.
TEST(MidiTitle, ChoosesTheFirstCountingEventOrTheFileName) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string path;
    std::string want;
  } cases[] = {
      {"sequence name first", SongStartingWith(Meta(0x03, "My Song") + Meta(0x01, "text")), "/m/a.mid", "My Song"},
      {"text event before the name", SongStartingWith(Meta(0x01, "Intro") + Meta(0x03, "Name")), "/m/a.mid", "Intro"},
      {"neither event", test::SimpleSong(60, 2), "/m/song.mid", "song.mid"},
      {"empty file", "", "/m/empty.MID", "empty.MID"},
      {"length 0 does not count, a later pair does",
       SongStartingWith(Ev(0, {0xFF, 0x03, 0x00}) + Meta(0x01, "Text")), "/m/a.mid", "Text"},
      {"length 0 alone", SongStartingWith(Ev(0, {0xFF, 0x03, 0x00})), "/m/zero.mid", "zero.mid"},
      {"spaces only", SongStartingWith(Meta(0x03, "    ")), "/m/blank.mid", "blank.mid"},
      {"control bytes only", SongStartingWith(Meta(0x03, "\t\x1b\x01")), "/m/ctl.mid", "ctl.mid"},
      {"control bytes removed", SongStartingWith(Meta(0x03, "A\tB\x1b" "C  ")), "/m/a.mid", "ABC  "},
      {"NUL and LF are data inside a line",
       SongStartingWith(Ev(0, {0xFF, 0x03, 0x04}) + Bytes({'a', 0x00, '\n', 'b'}) + Meta(0x01, "xy")), "/m/a.mid",
       "ab"},
      // CR LF end a gathered line: they are not in the head, so the text runs on.
      {"CR inside the event text", Bytes({0xFF, 0x03, 0x05, 'a', 'b', '\r', '\n', 'c', 'd', 'e', 'f', 'g'}),
       "/m/a.mid", "abcde"},
      {"CR CR ends the head", Bytes({0xFF, 0x03, 0x20, 'a', 'b', 'c', '\r', '\r', 'd'}), "/m/a.mid", "abc"},
      {"Ctrl-Z ends the text", Bytes({0xFF, 0x03, 0x20, 'a', 'b', 0x1A, 'c', '\r', 'd'}), "/m/a.mid", "ab"},
      {"a CR at the start gives no head", "\rMThd" + Meta(0x03, "Lost"), "/m/cr.mid", "cr.mid"},
      {"no length byte in the head", Bytes({'x', 0xFF, 0x03, '\r', '\r', 0x05, 'a'}), "/m/nolen.mid", "nolen.mid"},
      {"length past the head", "MThd" + Bytes({0xFF, 0x03, 0xFC}) + std::string(300, 'x'), "/m/a.mid",
       std::string(255 - 7, 'x')},
      {"first pair only: a later FF 03 does not count", Bytes({0xFF, 0x03, 0x00, 0xFF, 0x03, 0x02, 'n', 'o'}),
       "/m/first.mid", "first.mid"},
      {"double-byte title", SongStartingWith(Meta(0x03, "\x83\x5c\x83\x74\x83\x67")), "/m/a.mid",
       "\x83\x5c\x83\x74\x83\x67"},
      // File names: "\" is an ordinary byte of a name here, also as a second byte.
      {"second byte 0x5C", "", "/m/\x83\x5c\x83\x74.mid", "\x83\x5c\x83\x74.mid"},
      {"backslash in a name", "", "/m/a\\b.mid", "a\\b.mid"},
      {"a lead byte takes a following / as its second byte", "", "/m/\x83/x.mid", "\x83/x.mid"},
  };
  // The case name is printed on failure, since the raw bytes would be hard to read.
  for (const auto& c : cases) EXPECT_EQ(MidiTitleFromBytes(c.bytes, c.path), c.want) << c.what;
}

TEST(MidiTitle, ReadsOnlyTheHeadOfAFile) {
  test::TempDir dir;
  // A song whose first CR CR comes early: what follows is never needed.
  dir.write("a.mid", SongStartingWith(Meta(0x03, "Head")) + "\r\r" + std::string(1 << 20, 'z'));
  // A file of over a megabyte gives the same title as its first few bytes.
  EXPECT_EQ(ReadMidiTitle(dir.file("a.mid")), "Head");
}

TEST(MidiTitle, UnreadableFilesThrowNamingTheFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.MID");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. It has to
  // be refused without such a wait, or the test would hang.
  ASSERT_EQ(::mkfifo(dir.file("pipe.mid").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling.mid");
  for (const char* name : {"folder.MID", "pipe.mid", "dangling.mid", "missing.mid"}) {
    try {
      ReadMidiTitle(dir.file(name));
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& e) {
      // Only the file name is required in the message; the rest of the wording is left open.
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(MidiTitle, RealSongsGiveTheirTrackNames) {
  const std::filesystem::path dir = "/usr/share/planetblupi/music";
  // The songs come from an optional package, so the test is skipped, not failed, on machines
  // without it.
  if (!std::filesystem::exists(dir / "music000.mid")) GTEST_SKIP() << "planetblupi-music-midi is not installed";
  EXPECT_EQ(ReadMidiTitle((dir / "music000.mid").string()), "Melody 1");
  // Trailing spaces belong to the title and are kept.
  EXPECT_EQ(ReadMidiTitle((dir / "music004.mid").string()), "Track7    ");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string title = ReadMidiTitle(entry.path().string());
    // Holds even for a song with no usable event, because the file name then steps in.
    EXPECT_FALSE(title.empty()) << entry.path();
    // A title from the head can't be longer than the head itself.
    EXPECT_LE(title.size(), 255u);
  }
}

}  // namespace
}  // namespace lyran
