// Building the play queue of a 100 000-entry list file in NOR, NEW and RND, against the
// baseline of reading the same file and sorting its lines once with the list order.
// Prints each order's time as a ratio to the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "../tests/support/fakes.h"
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

void Baseline_ReadAndSort(benchmark::State& state) {
  const std::string file = ListDir() + "LYRAN.DT0";
  for (auto _ : state) {
    StringList lines;
    lines.LoadFromFile(file);
    lines.SetSorted(true);
    benchmark::DoNotOptimize(lines.Lines().data());
  }
}

void BuildQueue(benchmark::State& state, OrderMode order) {
  test::FakeWorld w;
  StdRandomSource random;
  PlayerContext ctx{w.st, w.device, w.volume, w.main, w.view, w.messages, random, w.clock,
                    w.directories, w.artists, w.artistLists, w.openTimer, w.introTimer};
  w.st.List0FileDir = ListDir();
  w.st.settings.RNDMODE = order;
  uint32_t seed = 1;
  for (auto _ : state) {
    w.st.MainListBox.Clear();   // what Play does before building
    w.st.SubListBox.Clear();
    random.Reseed(seed++);
    BuildListQueue(ctx, 0);
    benchmark::DoNotOptimize(w.st.MainListBox.Lines().data());
  }
}

BENCHMARK(Baseline_ReadAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildQueue, NOR, NOR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildQueue, NEW, NEW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildQueue, RND, RND)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's mean time per iteration over its
// repetitions for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
        totals_[run.run_name.str()] = {run.GetAdjustedRealTime(), 1};
        means_ = true;
      } else if (run.run_type == Run::RT_Iteration && !means_) {
        auto& [sum, count] = totals_[run.run_name.str()];
        sum += run.GetAdjustedRealTime();
        ++count;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Mean(const std::string& name) const {
    auto it = totals_.find(name);
    return it == totals_.end() ? 0 : it->second.first / it->second.second;
  }

 private:
  std::map<std::string, std::pair<double, int>> totals_;
  bool means_ = false;
};

}  // namespace
}  // namespace lyran

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lyran::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double base = reporter.Mean("Baseline_ReadAndSort");
  for (const char* order : {"NOR", "NEW", "RND"}) {
    const double time = reporter.Mean(std::string("BuildQueue/") + order);
    if (base > 0 && time > 0)
      std::printf("%s queue / read-and-sort baseline: %.2f (target <= 2.00)\n", order, time / base);
  }
  benchmark::Shutdown();
  return 0;
}
