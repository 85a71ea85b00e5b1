/*
 * Reads one PlayQueue line as the current song, either as a bare path or as a play list entry,
 * depending on the run.
 */
#include "player/now_playing.h"

#include <algorithm>

#include "player/artist_choice.h"
#include "player/song_start.h"
#include "playlist/list_entry.h"

namespace lyran {

std::optional<NowPlaying> SongAtIndex(const AppState& st, int index, bool singlePlay) {
  if (index < 0 || index >= st.MainListBox.Count()) return std::nullopt;
  const std::string& line = st.MainListBox[index];
  NowPlaying song;
  song.index = index;
  if (singlePlay || st.settings.PLAYMOD == EASY) {
    song.path = line;
    song.title = FileNamePart(line);
    return song;
  }
  PlayListEntry entry;
  ParseListLine(line, entry);
  song.path = entry.Path;
  song.artist = ArtistOfTitle(entry.Title);
  // The mark takes three bytes; the min keeps substr from throwing on a shorter title. The artist
  // is taken from the uncut title.
  song.title = HasNewMark(entry.Title) ? entry.Title.substr(std::min<std::size_t>(3, entry.Title.size())) : entry.Title;
  return song;
}

}  // namespace lyran
