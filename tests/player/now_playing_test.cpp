/*
 * Checks how SongAtIndex turns a queue line into path, title and artist. A list line is split at
 * its TABs and the artist is read from the title, while in a directory run or single play the
 * whole line is the path and its file name is the title, without an artist. Each test fills
 * MainListBox by hand and asks for an index.
 */
#include "player/now_playing.h"

#include <gtest/gtest.h>

namespace lyran {
namespace {

TEST(SongAtIndex, TakesTitleAndArtistAsTheBarAndTheArtistChoiceReadThem) {
  struct Case {
    const char* name;
    uint8_t mode;
    bool single;
    std::string line;
    std::string path, title;
    std::optional<std::string> artist;
  } cases[] = {
      {"list", LIST0, false, "Water Music by Handel\t/m/w.mid\t+0\t1", "/m/w.mid", "Water Music by Handel", "Handel"},
      {"new mark dropped, artist kept", ARTS, false, "!2 Air by Bach\t/m/a.mid\t-1\t2", "/m/a.mid", "Air by Bach",
       "Bach"},
      {"no artist", PROG, false, "Nocturne\t/m/n.mid\t+0\t1", "/m/n.mid", "Nocturne", std::nullopt},
      {"directory run: the file name", EASY, false, "/m/dir/Song by X.mid", "/m/dir/Song by X.mid", "Song by X.mid",
       std::nullopt},
      {"single play in a list mode", LIST1, true, "/m/one.mid", "/m/one.mid", "one.mid", std::nullopt},
  };
  for (const Case& c : cases) {
    AppState st;
    st.settings.PLAYMOD = c.mode;
    st.MainListBox.Add("first\t/m/first.mid\t+0\t1");
    st.MainListBox.Add(c.line);
    std::optional<NowPlaying> song = SongAtIndex(st, 1, c.single);
    ASSERT_TRUE(song) << c.name;
    EXPECT_EQ(song->index, 1) << c.name;
    EXPECT_EQ(song->path, c.path) << c.name;
    EXPECT_EQ(song->title, c.title) << c.name;
    EXPECT_EQ(song->artist, c.artist) << c.name;
  }
}

TEST(SongAtIndex, NothingOutsideTheQueue) {
  AppState st;
  st.MainListBox.Add("a\t/m/a.mid\t+0\t1");
  // With one line queued, index 0 is the valid one, so these two test both edges.
  for (int index : {-1, 1}) {
    EXPECT_FALSE(SongAtIndex(st, index, false)) << index;
  }
}

}  // namespace
}  // namespace lyran
