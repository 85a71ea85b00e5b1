// The ARTS queue without the dialog: the random draw, the artist match and the errors
// that end OK or DATA SCAN.
#include "player/artist_songs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/cp932.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

class ArtistSongsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_.st.List0FileDir = dir_.dir();
    w_.st.List1FileDir = w_.st.List0FileDir;
  }

  void Write(int list, const std::vector<std::string>& lines) {
    std::ofstream out(w_.st.ListFile(list), std::ios::binary);
    for (const auto& line : lines) out << line << "\r\n";
  }
  void PickUp(std::initializer_list<const char*> artists) {
    for (const char* a : artists) w_.artistLists.PickUpListBox.Add(a);
  }

  test::TempDir dir_;
  test::FakeWorld w_;
};

TEST_F(ArtistSongsTest, RndDrawsEachSongOnceAtRandom) {
  Write(0, {"A by Bach\ta\t+0\t0", "B by Bach\tb\t+0\t1", "C by Bach\tc\t+0\t2"});
  Write(1, {"D by Bach\td\t+1\t1"});
  PickUp({"Bach"});
  w_.st.settings.RNDMODE = RND;
  w_.random.script = {3, 0, 1, 0};   // D from A B C D, then A from A B C, C from B C, B
  BuildArtistQueue(w_.ctx);
  EXPECT_EQ(w_.st.MainListBox.Lines(), (std::vector<std::string>{"D by Bach\td\t+1\t1", "A by Bach\ta\t+0\t0",
                                                                 "C by Bach\tc\t+0\t2", "B by Bach\tb\t+0\t1"}));
  EXPECT_EQ(w_.view.lines, (std::vector<std::string>{"M +1 D by Bach", "L +0 A by Bach", "S +0 C by Bach",
                                                     "M +0 B by Bach"}));
}

// The artist is matched in the title only, with letter case, and a song of two picked
// artists comes twice. A line without TAB has no title: a note that names the artist
// matches nobody (and its missing rank ends nothing).
TEST_F(ArtistSongsTest, MatchesTitleWithCaseAndQueuesPerArtist) {
  Write(0, {"Duet by Bach by Handel\tx\t+0\t1", "Air by handel\ty\t+0\t1", "Other\tby Handel.mid\t+0\t1",
            "Largo by Handel\tz\t+0\t", "Notes: the arias by Handel come last"});
  PickUp({"Handel", "Bach"});
  BuildArtistQueue(w_.ctx);
  EXPECT_EQ(w_.st.MainListBox.Lines(), (std::vector<std::string>{"Duet by Bach by Handel\tx\t+0\t1",
                                                                 "Largo by Handel\tz\t+0\t",
                                                                 "Duet by Bach by Handel\tx\t+0\t1"}));
  EXPECT_EQ(w_.view.lines[1], "M +0 Largo by Handel");   // an empty rank reads as M
}

TEST_F(ArtistSongsTest, RankThatIsNoNumberEndsTheBuildUnsorted) {
  Write(0, {"Air by Handel\ta\t+0\t1", "Bad by Handel\tb\t+0\t1x"});
  PickUp({"Handel"});
  w_.st.settings.RNDMODE = NEW;
  try {
    BuildArtistQueue(w_.ctx);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "'1x' は整数ではありません");  // error texts are UTF-8 for the error box
  }
  EXPECT_FALSE(w_.st.MainListBox.Sorted());
}

TEST_F(ArtistSongsTest, ScanWithoutListFilesGivesNothing) {
  w_.artistLists.DataListBox.Add("old");
  w_.st.MainListBox.Add("old");
  ScanArtistSongs(w_.ctx, "Handel");
  EXPECT_TRUE(w_.st.MainListBox.Empty());
  EXPECT_TRUE(w_.artistLists.DataListBox.Empty());
}

}  // namespace
}  // namespace lyran
