// The first half of an ARTS Play: collects the artists named in the titles of both play
// list files ("... by Name ...") into the artist dialog's list and shows the dialog,
// whose OK builds the queue. UI thread only; a list file that cannot be read throws
// std::runtime_error and ends Play.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "player/player_context.h"

namespace lyran {

// Empties the dialog's three lists, collects the artists of each list file that exists,
// sorts the artist list when it holds more than one name, and shows the dialog modally.
void PrepareArtistChoice(PlayerContext& ctx);

// Loads list n's file into the building list and adds every artist its titles name to
// ArtistListBox, unless an equal name (same bytes) is already there.
void CollectArtists(PlayerContext& ctx, int list);

// The artist a title names: the text after its first "by " up to the next space. The
// first "by " counts even inside a word ("Lullaby by Brahms" names "by"); it is found
// only where it begins a character, never inside a double-byte character.
std::optional<std::string> ArtistOfTitle(std::string_view title);

}  // namespace lyran
