// The artist dialog's work on the lists: picking and putting back artists, collecting the
// songs of one artist from a play list file, DATA SCAN and the ARTS queue built by OK.
// Standard C++; UI thread only (they touch AppState's hidden lists and the ports).
#pragma once

#include <string>

#include "player/artist_lists.h"
#include "player/player_context.h"

namespace lyran {

// Moves artist `index` of ArtistListBox to the end of PickUpListBox; no-op for -1.
void PickArtist(ArtistLists& lists, int index);
// Moves picked artist `index` back into ArtistListBox (at its sorted place when that list
// is sorted); no-op for -1.
void PutArtistBack(ArtistLists& lists, int index);

// Appends to the PlayQueue, in file order, every L, M or S line of list n's file whose
// title holds "by " + artist. The file is loaded into the building list. Throws when the
// file cannot be read or a matching line's PreferenceRank is not a number.
void CollectArtistSongs(PlayerContext& ctx, int list, const std::string& artist);

// DATA SCAN for one artist: the PlayQueue becomes that artist's songs of list 0 then
// list 1 (missing files skipped) and DataListBox their titles. The queue's sorting is off
// afterwards, also when a step throws.
void ScanArtistSongs(PlayerContext& ctx, const std::string& artist);

// OK with a non-empty pickup list: the PlayQueue becomes the picked artists' songs (list 0
// artist by artist, then list 1), ordered by RNDMODE (NOR as collected, NEW sorted, RND
// drawn at random), and the play list window shows one line per song. The queue's
// sorting is off afterwards, also when a step throws.
void BuildArtistQueue(PlayerContext& ctx);

}  // namespace lyran
