// Fuzzes the artist play: the artists collected from the titles of both list files, the
// picked artists' queue in each order and DATA SCAN. Every artist is named once and holds
// no blank; every queued song is one of a picked artist of a queueable rank, and the
// window shows one line for each.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "check.h"
#include "playlist/list_entry.h"
#include "player/artist_choice.h"
#include "player/artist_songs.h"
#include "scratch_dir.h"
#include "support/fakes.h"

using namespace lyran;

namespace {

bool ByAPickedArtist(std::string_view title, const StringList& picked) {
  for (const std::string& artist : picked.Lines())
    if (FindText(title, "by " + artist) != std::string_view::npos) return true;
  return false;
}

void CheckQueue(const test::FakeWorld& w, const StringList& picked) {
  const StringList& queue = w.st.MainListBox;
  for (const std::string& line : queue.Lines()) {
    const ListLineFields f = SplitListLine(line);
    LYRAN_FUZZ_CHECK(f.count == 4 && ByAPickedArtist(f.Title, picked));
    const int rank = PreferenceRankValue(f.PreferenceRank);
    LYRAN_FUZZ_CHECK(rank >= 0 && rank <= 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the order, how many artists are picked and the seed of the
  // draw; the rest is list 0, and list 1 is the same file.
  const std::string& dir = fuzz::ScratchDir();
  const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::WriteBytes(dir + "LYRAN.DT0", list);
  fuzz::WriteBytes(dir + "LYRAN.DT1", list);

  test::FakeWorld w;
  w.st.List0FileDir = w.st.List1FileDir = dir;
  w.st.settings.RNDMODE = static_cast<uint8_t>(data[0] % 3);
  w.random.state = data[0];
  ArtistLists& lists = w.artistLists;
  PrepareArtistChoice(w.ctx);

  std::unordered_set<std::string> seen;
  for (const std::string& artist : lists.ArtistListBox.Lines()) {
    LYRAN_FUZZ_CHECK(seen.insert(artist).second);
    LYRAN_FUZZ_CHECK(artist.find(' ') == std::string::npos);
  }
  for (int i = 0; i < 1 + data[0] / 64 && lists.ArtistListBox.Count() > 0; ++i) PickArtist(lists, 0);
  if (lists.PickUpListBox.Empty()) return 0;

  try {
    ScanArtistSongs(w.ctx, lists.PickUpListBox[0]);
    LYRAN_FUZZ_CHECK(static_cast<std::size_t>(lists.DataListBox.Count()) == w.st.MainListBox.Lines().size());
    CheckQueue(w, lists.PickUpListBox);
  } catch (const std::runtime_error&) {
  }
  try {
    BuildArtistQueue(w.ctx);
  } catch (const std::runtime_error&) {
    return 0;
  }
  LYRAN_FUZZ_CHECK(static_cast<std::size_t>(w.st.MainListBox.Count()) == w.view.lines.size());
  CheckQueue(w, lists.PickUpListBox);
  return 0;
}
