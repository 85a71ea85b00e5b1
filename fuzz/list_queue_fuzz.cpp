// Fuzzes the player's reading of a play list file: building the queue in each order.
// A rank that is not a number ends the build and leaves the queue as it was; otherwise
// every queued line names a song of a queueable rank and the window shows one line for
// each, the very line the play list window makes of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "check.h"
#include "playlist/list_entry.h"
#include "player/song_selection.h"
#include "scratch_dir.h"
#include "support/fakes.h"

using namespace lyran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the order and the seed of the draw; the rest is the file.
  const std::string& dir = fuzz::ScratchDir();
  fuzz::WriteBytes(dir + "LYRAN.DT0", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  test::FakeWorld w;
  w.st.List0FileDir = w.st.List1FileDir = dir;
  w.st.settings.RNDMODE = static_cast<uint8_t>(data[0] % 3);
  w.random.state = data[0];
  w.st.MainListBox.Add("before\tbefore.mid\t+0\t1");
  try {
    BuildListQueue(w.ctx, 0);
  } catch (const std::runtime_error&) {
    LYRAN_FUZZ_CHECK(w.st.MainListBox.Count() == 1 && w.st.MainListBox[0] == "before\tbefore.mid\t+0\t1");
    return 0;
  }
  const StringList& queue = w.st.MainListBox;
  LYRAN_FUZZ_CHECK(static_cast<std::size_t>(queue.Count()) == w.view.lines.size());
  for (int i = 0; i < queue.Count(); ++i) {
    const ListLineFields f = SplitListLine(queue[i]);
    LYRAN_FUZZ_CHECK(f.count == 4);
    const int rank = PreferenceRankValue(f.PreferenceRank);
    LYRAN_FUZZ_CHECK(rank >= 0 && rank <= 2);
    LYRAN_FUZZ_CHECK(w.view.lines[static_cast<std::size_t>(i)] == ListDisplayLine(queue[i]));
  }
  return 0;
}
