/*
 * Gathers artist names from the play list files into the dialog's list, each name once. The lists
 * are emptied once, before both files are read, and CollectArtists starts from the names already
 * there, so an artist found in both files is added only by the first.
 */
#include "player/artist_choice.h"

#include <unordered_set>

#include "core/file_system.h"
#include "playlist/list_entry.h"

namespace lyran {

std::optional<std::string> ArtistOfTitle(std::string_view title) {
  static constexpr std::string_view kBy = "by ";
  std::size_t at = FindText(title, kBy);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view artist = title.substr(at + kBy.size());
  // Without a further space the rest of the title is taken: "Air by Bach" gives "Bach", "Air by J.
  // S. Bach" gives "J.", and a title ending in "by " gives an empty name.
  return std::string(artist.substr(0, artist.find(' ')));
}

void CollectArtists(PlayerContext& ctx, int list) {
  StringList building;
  StringList& artists = ctx.artistLists.ArtistListBox;
  building.LoadFromFile(ctx.st.ListFile(list));
  std::unordered_set<std::string> known(artists.begin(), artists.end());
  for (std::string_view line : building) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;   // no TAB: no title
    auto artist = ArtistOfTitle(line.substr(0, tab));
    if (artist && known.insert(*artist).second) artists.Add(*artist);
  }
}

void PrepareArtistChoice(PlayerContext& ctx) {
  ArtistLists& lists = ctx.artistLists;
  lists.ArtistListBox.Clear();
  lists.PickUpListBox.Clear();
  lists.DataListBox.Clear();
  for (int list = 0; list < 2; ++list)
    if (FileExists(ctx.st.ListFile(list))) CollectArtists(ctx, list);
  if (lists.ArtistListBox.Count() > 1) lists.ArtistListBox.SetSorted(true);
  ctx.artists.ShowArtistDialog();
}

}  // namespace lyran
