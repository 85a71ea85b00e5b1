// The song the player is at, as the desktop's player controls show it: its queue
// position, its title as the bar shows it (without a new-song mark) and the artist its
// title names. Pure reads; UI thread.
#pragma once

#include <optional>
#include <string>

#include "core/app_state.h"

namespace lyran {

struct NowPlaying {
  int index = 0;                       // the run's position
  std::string path;                    // CP932
  std::string title;                   // CP932
  std::optional<std::string> artist;   // CP932, from "by NAME" in a play list title
};

// The song at `index` of the PlayQueue, or nothing when the position is outside it.
// Play list and artist runs take the entry's title; a directory run and single play,
// whose queue lines are bare paths, take the file name.
std::optional<NowPlaying> SongAtIndex(const AppState& st, int index, bool singlePlay);

}  // namespace lyran
