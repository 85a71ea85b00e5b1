// Building the play queue of a 100 000-entry list file in NOR, NEW and RND, against the
// baseline of reading the same file and sorting its lines once with the list order,
// each build timed beside a baseline run of its own. Prints min / median / max of the
// times and of the ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/support/fakes.h"
#include "spread.h"
#include "core/string_list.h"
#include "player/song_selection.h"
#include "player/std_random_source.h"
#include "playlist/list_entry.h"

namespace lyran {
namespace {

constexpr int kEntries = 100000;

// A list like a large real one: a tenth new-marked, mostly M, some L, S and R.
const std::string& ListDir() {
  static const std::string dir = [] {
    auto path = std::filesystem::temp_directory_path() / "lyran_queue_bench";
    std::filesystem::create_directories(path);
    std::mt19937 gen(2024);
    std::string text;
    for (int i = 0; i < kEntries; ++i) {
      static const char* marks[] = {"!1 ", "!2 ", "!3 "};
      static const char ranks[] = {'0', '0', '1', '1', '1', '1', '1', '2', '2', '3'};
      std::string title = gen() % 10 == 0 ? marks[gen() % 3] : "";
      title += "Song " + std::to_string(gen() % 1000000) + " by Artist" + std::to_string(gen() % 3000);
      text += title + "\t/home/user/music/collection/" + std::to_string(i) + ".mid\t" +
              FormatAutoVolume(static_cast<int>(gen() % 11) - 5) + "\t" + ranks[gen() % 10] + "\r\n";
    }
    std::ofstream(path / "LYRAN.DT0", std::ios::binary) << text;
    return path.string() + "/";
  }();
  return dir;
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The baseline: reading the list file and sorting its lines once, in the list order.
double ReadAndSort(const std::string& file) {
  const auto start = std::chrono::steady_clock::now();
  StringList lines;
  lines.LoadFromFile(file);
  lines.SetSorted(true);
  const double ms = Milliseconds(start);
  if (lines.Count() != kEntries) std::abort();
  return ms;
}

// One build of the queue as Play makes it, from lists emptied as Play empties them.
struct Builder {
  test::FakeWorld w;
  StdRandomSource random;
  PlayerContext ctx{w.st, w.device, w.volume, w.main, w.view, w.messages, random, w.clock,
                    w.directories, w.artists, w.artistLists, w.openTimer, w.introTimer};
  double Build(OrderMode order, uint32_t seed) {
    w.st.List0FileDir = ListDir();
    w.st.settings.RNDMODE = order;
    const auto start = std::chrono::steady_clock::now();
    w.st.MainListBox.Clear();
    random.Reseed(seed);
    BuildListQueue(ctx, 0);
    const double ms = Milliseconds(start);
    if (w.st.MainListBox.Empty()) std::abort();
    // The baseline beside it starts from the same memory as the build did.
    w.st.MainListBox.Clear();
    w.view.lines.clear();
    w.view.lines.shrink_to_fit();
    return ms;
  }
};

}  // namespace
}  // namespace lyran

// Usage: queue_bench [repetitions]   (default 15)
// Each repetition times the baseline and each order's build in turn, the baseline first
// as often as last, so that every ratio compares runs made side by side.
int main(int argc, char** argv) {
  using namespace lyran;
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string file = ListDir() + "LYRAN.DT0";
  const OrderMode orders[] = {NOR, NEW, RND};
  const char* names[] = {"NOR", "NEW", "RND"};
  Builder builder;
  for (int i = 0; i < 2; ++i) {   // warm the file cache and the allocator
    ReadAndSort(file);
    for (OrderMode order : orders) builder.Build(order, 1);
  }
  std::vector<double> base[3], built[3];
  for (int rep = 0; rep < repetitions; ++rep) {
    for (int k = 0; k < 3; ++k) {
      const bool baseFirst = (rep + k) % 2 == 0;
      if (baseFirst) base[k].push_back(ReadAndSort(file));
      built[k].push_back(builder.Build(orders[k], static_cast<uint32_t>(rep + 2)));
      if (!baseFirst) base[k].push_back(ReadAndSort(file));
    }
  }
  std::printf("play queue of a %d-song list file, %d repetitions, each beside its own baseline\n", kEntries,
              repetitions);
  for (int k = 0; k < 3; ++k) {
    std::printf("%s\n", names[k]);
    bench::PrintSpread("read-and-sort baseline", base[k], "ms");
    bench::PrintSpread("queue build", built[k], "ms");
    bench::PrintSpread("ratio to the baseline (target <= 2.00)", bench::Ratios(built[k], base[k]), "");
  }
  return 0;
}
