/*
 * Checks how artist names are cut out of song titles and how they fill the artist dialog.
 * ArtistOfTitle is tested on bare strings. For the rest, the fixture points a fake world at list
 * files in a temporary directory, and CollectArtists or PrepareArtistChoice reads them into
 * ArtistListBox. The dialog's list boxes belong to that world, so names put there before a call
 * stand for an earlier choice.
 */
#include "player/artist_choice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using Lines = std::vector<std::string>;

TEST(ArtistOfTitle, TakesTheWordAfterTheFirstBy) {
  struct Case {
    std::string title;
    std::optional<std::string> artist;
  } cases[] = {
      {"Water Music by Handel", "Handel"},
      {"Air by Handel in D", "Handel"},
      {"Lullaby by Brahms", "by"},                     // the first "by " even inside a word
      {"Suite by Handelian Players", "Handelian"},
      {"Standby", std::nullopt},
      {"By Bach", std::nullopt},                       // letter case counts
      {"\x82\x62y Bach", std::nullopt},                // 'b' there is the second byte of a character
      {"\x89\xb9\x8a\x79 by \x83\x6f\x83\x62\x83\x6e", "\x83\x6f\x83\x62\x83\x6e"},
  };
  for (const auto& c : cases) EXPECT_EQ(ArtistOfTitle(c.title), c.artist) << c.title;
}

class ArtistChoiceTest : public ::testing::Test {
 protected:
  ArtistChoiceTest() {
    std::filesystem::create_directories(home.path() / "one");
    // The lists live in different directories, and a test leaves one missing by not writing its
    // file.
    w.st.List0FileDir = home.dir();
    w.st.List1FileDir = home.dir() + "one/";
  }
  test::TempDir home;
  test::FakeWorld w;
};

TEST_F(ArtistChoiceTest, CollectsEachArtistOnceFromBothListsAndShowsTheDialog) {
  home.write("LYRAN.DT0",
             "Water Music by Handel\tp\t+0\t1\r\n"
             "Lullaby by Brahms\tp\t+0\t1\r\n"
             "Air by Handel in D\tp\t+0\t3\r\n"
             "no artist\tp\t+0\t1\r\n"
             "Etude by Chopin\r\n");                   // no TAB: no title
  home.write("one/LYRAN.DT1", "Suite by Bach\tp\t+0\t1\r\nMinuet by Handel\tp\t+0\t1\r\n");
  w.artistLists.PickUpListBox.Add("picked before");
  w.artistLists.DataListBox.Add("scanned before");
  int shown = 0;
  w.artists.onShow = [&] {
    ++shown;
    // Handel stands in both lists but comes out once. "by" is the name cut from "Lullaby by
    // Brahms"; its place before "Handel" shows an order that ignores letter case.
    EXPECT_EQ(w.artistLists.ArtistListBox.Lines(), (Lines{"Bach", "by", "Handel"}));
    EXPECT_TRUE(w.artistLists.ArtistListBox.Sorted());
    EXPECT_TRUE(w.artistLists.PickUpListBox.Empty());
    EXPECT_TRUE(w.artistLists.DataListBox.Empty());
  };
  PrepareArtistChoice(w.ctx);
  EXPECT_EQ(shown, 1);
}

TEST_F(ArtistChoiceTest, SkipsAMissingListAndSortsOnlyMoreThanOneName) {
  home.write("one/LYRAN.DT1", "Suite by Bach\tp\t+0\t1\r\nPartita by Bach\tp\t+0\t1\r\n");
  PrepareArtistChoice(w.ctx);
  EXPECT_EQ(w.artistLists.ArtistListBox.Lines(), Lines{"Bach"});
  EXPECT_FALSE(w.artistLists.ArtistListBox.Sorted());
  EXPECT_EQ(w.artists.calls, 1);
}

TEST_F(ArtistChoiceTest, CollectingAMissingListThrowsAndKnownNamesStayOnce) {
  // PrepareArtistChoice passes over the same missing file, so the error belongs to the direct
  // call.
  EXPECT_THROW(CollectArtists(w.ctx, 0), std::runtime_error);   // missing
  home.write("LYRAN.DT0", "Air by Handel\tp\t+0\t1\r\n");
  w.artistLists.ArtistListBox.Add("Handel");
  CollectArtists(w.ctx, 0);
  EXPECT_EQ(w.artistLists.ArtistListBox.Lines(), Lines{"Handel"});   // already there
}

}  // namespace
}  // namespace lyran
