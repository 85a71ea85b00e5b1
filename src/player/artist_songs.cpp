#include "player/artist_songs.h"

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

// Interim copy of the play list line reader until playlist/list_entry.h is on main;
// it follows the same contract so the switch is only an include.
namespace interim_list_entry {

struct ListFields {
  std::string title, path, autoVolume, preferenceRank;
};

// Sets only the fields that the line's TAB count gives.
void ParseListLine(const std::string& line, ListFields& out) {
  std::size_t tab1 = line.find('\t');
  if (tab1 == std::string::npos) return;
  out.title = ShortString(std::string_view(line).substr(0, tab1));
  std::size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string::npos) return;
  out.path = ShortString(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1));
  std::size_t tab3 = line.find('\t', tab2 + 1);
  if (tab3 == std::string::npos) {
    out.autoVolume = "+0";
    return;
  }
  out.autoVolume = ShortString(std::string_view(line).substr(tab2 + 1, tab3 - tab2 - 1));
  std::size_t tab4 = line.find('\t', tab3 + 1);
  std::string_view rank = tab4 == std::string::npos
                              ? std::string_view(line).substr(tab3 + 1)
                              : std::string_view(line).substr(tab3 + 1, tab4 - tab3 - 1);
  out.preferenceRank = (rank.empty() && tab4 == std::string::npos) ? "1" : ShortString(rank);
}

// A decimal integer with an optional sign and nothing else.
int ListFieldToInt(const std::string& text) {
  static const std::string notInteger = Sjis("' は整数ではありません");
  std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool ok = text.size() > digits;
  for (std::size_t i = digits; ok && i < text.size(); ++i) ok = text[i] >= '0' && text[i] <= '9';
  if (ok) {
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == 0 && value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
  }
  throw std::runtime_error("'" + text + notInteger);
}

}  // namespace interim_list_entry

using interim_list_entry::ListFieldToInt;
using interim_list_entry::ListFields;
using interim_list_entry::ParseListLine;

// Whatever happens inside the scope, the PlayQueue is left unsorted so that the
// transport's later appends go to the end.
class QueueSortingOff {
 public:
  explicit QueueSortingOff(StringList& queue) : queue_(queue) {}
  ~QueueSortingOff() { queue_.SetSorted(false); }
  QueueSortingOff(const QueueSortingOff&) = delete;
  QueueSortingOff& operator=(const QueueSortingOff&) = delete;

 private:
  StringList& queue_;
};

// A line without a PreferenceRank field gives an empty text, which is not a number.
ListFields Fields(const std::string& line) {
  ListFields fields;
  ParseListLine(line, fields);
  return fields;
}

std::string TitleOf(const std::string& line) { return line.substr(0, line.find('\t')); }

// Calls collect(list) for list 0 and then list 1, skipping a list file that does not exist.
template <typename Collect>
void ForEachExistingList(const AppState& st, Collect&& collect) {
  for (int list = 0; list < 2; ++list)
    if (FileExists(st.ListFile(list))) collect(list);
}

void DrawQueueAtRandom(PlayerContext& ctx) {
  StringList& queue = ctx.st.MainListBox;
  StringList& drawn = ctx.st.SubListBox;
  drawn.Clear();
  while (!queue.Empty()) {
    int i = ctx.random.Below(queue.Count());
    drawn.Add(queue[i]);
    queue.Delete(i);
  }
  queue.Assign(drawn);
}

void ShowQueueInPlayList(PlayerContext& ctx) {
  static const std::string letters = "LMSR";
  ctx.view.ClearLines();
  for (const std::string& line : ctx.st.MainListBox.Lines()) {
    ListFields fields = Fields(line);
    int rank = ListFieldToInt(fields.preferenceRank);
    std::string letter = rank >= 0 && rank < 4 ? letters.substr(static_cast<std::size_t>(rank), 1) : "";
    ctx.view.AddLine(letter + " " + fields.autoVolume + " " + fields.title);
  }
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
  StringList& lines = ctx.st.SubListBox;
  lines.LoadFromFile(ctx.st.ListFile(list));
  const std::string named = "by " + artist;
  for (const std::string& line : lines.Lines()) {
    if (TitleOf(line).find(named) == std::string::npos) continue;
    int rank = ListFieldToInt(Fields(line).preferenceRank);
    if (rank >= 0 && rank <= 2) ctx.st.MainListBox.Add(line);
  }
}

void ScanArtistSongs(PlayerContext& ctx, const std::string& artist) {
  QueueSortingOff sortingOff(ctx.st.MainListBox);
  ctx.st.MainListBox.Clear();
  ForEachExistingList(ctx.st, [&](int list) { CollectArtistSongs(ctx, list, artist); });
  ctx.artistLists.DataListBox.Clear();
  for (const std::string& line : ctx.st.MainListBox.Lines()) ctx.artistLists.DataListBox.Add(Fields(line).title);
}

void BuildArtistQueue(PlayerContext& ctx) {
  QueueSortingOff sortingOff(ctx.st.MainListBox);
  ctx.st.MainListBox.Clear();
  const std::vector<std::string>& picked = ctx.artistLists.PickUpListBox.Lines();
  ForEachExistingList(ctx.st, [&](int list) {
    for (const std::string& artist : picked) CollectArtistSongs(ctx, list, artist);
  });
  switch (ctx.st.settings.RNDMODE) {
    case NEW: ctx.st.MainListBox.SetSorted(true); break;
    case RND: DrawQueueAtRandom(ctx); break;
    default: break;
  }
  ShowQueueInPlayList(ctx);
}

}  // namespace lyran
