// Song selection: builds the PlayQueue (MainListBox) and the play list window's lines for
// the list, PROG and EASY modes, and tells which list the time program gives the hour.
// UI thread only. Errors that end Play (a list file that cannot be opened, a
// PreferenceRank that is not a number) are std::runtime_error; the queue and the window's
// lines then stay as they were.
#pragma once

#include <string>
#include <string_view>

#include "player/player_context.h"

namespace lyran {

// Builds the queue of list 0, list 1 or, for 2, both (list 1's lines, then list 0's),
// in st.settings.RNDMODE's order, replacing MainListBox's lines; sets QueueList.
// A line without TAB names no song: it is left out before the order is built and takes
// no part in the draw. A line with TABs but without a PreferenceRank field (one or two
// TABs) has an empty rank, which is not a number.
void BuildListQueue(PlayerContext& ctx, int list);

// The list (0 or 1) the time program gives the current hour. Each of the six TIMBAND
// hours starts its band, which lasts until the next start on the clock: the band in
// force is the one with the latest start at or before the hour, else (before every
// start) the one with the latest start of all, yesterday's last band; of bands that
// start at the same hour the higher-numbered one holds, the other being empty. With
// ascending hours this is the plain rule "H0..H1-1 band 0, ..., H5..23 and 0..H0-1
// band 5"; it stays a sound clock for hours in any order. A TIMBAND that is not exactly
// 12 characters gives list 0; a pair that is not a number is hour 0.
int CurrentBandList(PlayerContext& ctx);

// Builds the EASY queue: the *.MID files (letter case ignored) of EASYDIR, or of the
// directory chosen in the directory dialog, as full paths, in a uniformly random order
// (RND) or sorted (NOR and NEW). A directory that does not exist or cannot be read holds
// no files. Files whose names have no CP932 form cannot be named in the program's texts,
// and paths longer than 255 bytes cannot stand in the queue: both are left out and
// listed in one message box.
void ScanEasyDirectory(PlayerContext& ctx);

}  // namespace lyran
