#include "player/artist_songs.h"

#include "core/file_system.h"
#include "core/scope_exit.h"
#include "playlist/list_entry.h"
#include "player/queue_display.h"

namespace lyran {
namespace {

// Whatever happens inside the scope, the PlayQueue is left unsorted so that the
// transport's later appends go to the end.
auto QueueSortingOff(StringList& queue) {
  return [&queue] { queue.SetSorted(false); };
}

// A line without a PreferenceRank field gives an empty text, which is not a number.
PlayListEntry Fields(std::string_view line) {
  PlayListEntry fields;
  ParseListLine(line, fields);
  return fields;
}

// The text before the first TAB; a line without TAB has no title and matches nobody.
std::string_view TitleOf(std::string_view line) {
  const std::size_t tab = line.find('\t');
  return tab == std::string_view::npos ? std::string_view() : line.substr(0, tab);
}

// Calls collect(list) for list 0 and then list 1, skipping a list file that does not exist.
template <typename Collect>
void ForEachExistingList(const AppState& st, Collect&& collect) {
  for (int list = 0; list < 2; ++list)
    if (FileExists(st.ListFile(list))) collect(list);
}

void DrawQueueAtRandom(PlayerContext& ctx) {
  StringList& queue = ctx.st.MainListBox;
  StringList drawn;
  while (!queue.Empty()) {
    int i = ctx.random.Below(queue.Count());
    drawn.Add(queue[i]);
    queue.Delete(i);
  }
  queue.Assign(drawn);
}

void ShowQueueInPlayList(PlayerContext& ctx) {
  // A queued line whose rank field is missing has no line to show: that ends Play
  // here, before the window shows the run.
  for (std::string_view line : ctx.st.MainListBox) ListDisplayLine(line);
  ctx.view.ShowQueueLines(ctx.st.MainListBox, QueueLineForm::ListEntry);
}

}  // namespace

void PickArtist(ArtistLists& lists, int index) {
  if (index < 0 || index >= lists.ArtistListBox.Count()) return;
  lists.PickUpListBox.Add(lists.ArtistListBox[index]);
  lists.ArtistListBox.Delete(index);
}

void PutArtistBack(ArtistLists& lists, int index) {
  if (index < 0 || index >= lists.PickUpListBox.Count()) return;
  lists.ArtistListBox.Add(lists.PickUpListBox[index]);
  lists.PickUpListBox.Delete(index);
}

void CollectArtistSongs(PlayerContext& ctx, int list, const std::string& artist) {
  StringList lines;
  lines.LoadFromFile(ctx.st.ListFile(list));
  const std::string named = "by " + artist;
  for (std::string_view line : lines) {
    if (FindText(TitleOf(line), named) == std::string::npos) continue;
    int rank = PreferenceRankValue(Fields(line).PreferenceRank);
    if (rank >= 0 && rank <= 2) ctx.st.MainListBox.Add(line);
  }
}

void ScanArtistSongs(PlayerContext& ctx, const std::string& artist) {
  ScopeExit sortingOff(QueueSortingOff(ctx.st.MainListBox));
  ctx.st.MainListBox.Clear();
  ForEachExistingList(ctx.st, [&](int list) { CollectArtistSongs(ctx, list, artist); });
  ctx.artistLists.DataListBox.Clear();
  for (std::string_view line : ctx.st.MainListBox) ctx.artistLists.DataListBox.Add(Fields(line).Title);
}

void BuildArtistQueue(PlayerContext& ctx) {
  ScopeExit sortingOff(QueueSortingOff(ctx.st.MainListBox));
  ctx.st.MainListBox.Clear();
  const StringList& picked = ctx.artistLists.PickUpListBox;
  ForEachExistingList(ctx.st, [&](int list) {
    for (std::string_view artist : picked) CollectArtistSongs(ctx, list, std::string(artist));
  });
  switch (ctx.st.settings.RNDMODE) {
    case NEW: ctx.st.MainListBox.SetSorted(true); break;
    case RND: DrawQueueAtRandom(ctx); break;
    default: break;
  }
  ShowQueueInPlayList(ctx);
}

}  // namespace lyran
