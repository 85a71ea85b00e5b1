// The auto add of a folder of 20 000 small MIDI files into a list of 20 000 lines, against
// the baseline of listing the same folder, reading the first 255 bytes of each file and
// sorting the 40 000 resulting lines once. The two run in turns (ABBA), several rounds,
// with the list file written anew before each auto add; prints the median times and
// their ratio. Usage: auto_add_bench [rounds] (default 5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/support/midi_file.h"
#include "core/app_state.h"
#include "core/string_list.h"
#include "playlist/list_editor.h"

namespace lyran {
namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 20000;
// Must share no factor with 7919, or ListText repeats some title numbers and leaves others out. At
// 20 000 the product i * 7919 stays near 158 million; beyond about 271 000 lines it would overflow
// an int.
constexpr int kListed = 20000;

struct Places {
  fs::path home, songs;
};

// The folder of songs (kept between runs) and a program directory.
Places Prepare() {
  // Only the number of entries is checked, not what they hold: after a change to the song content
  // the folder has to be deleted by hand, or the old files are measured again. A partly filled
  // folder is written again from file 0, each existing file being truncated first.
  Places p;
  p.home = fs::temp_directory_path() / "lyran_auto_add_bench";
  p.songs = p.home / "songs";
  fs::create_directories(p.songs);
  if (std::distance(fs::directory_iterator(p.songs), fs::directory_iterator()) != kFiles) {
    for (int i = 0; i < kFiles; ++i) {
      std::string title = "Song number " + std::to_string(i) + " by Artist" + std::to_string(i % 300);
      // The title's length goes into the meta event as one byte, which holds for lengths below
      // 128; the longest title here has 30 characters.
      std::string events = test::Ev(0, {0xFF, 0x03, static_cast<int>(title.size())}) + title;
      // Eight notes, keys 60 to 67, one after another: each is released 240 ticks after it starts.
      for (int n = 0; n < 8; ++n) events += test::Ev(0, {0x90, 60 + n, 100}) + test::Ev(240, {0x80, 60 + n, 0});
      std::ofstream(p.songs / ("S" + std::to_string(i) + ".MID"), std::ios::binary)
          << test::OneTrackSong(events + test::EndOfTrack());
    }
  }
  return p;
}

std::string ListText() {
  std::string text;
  // Scatters the titles so that the list does not start out sorted: i = 1, 2, 3 give 7919, 15838
  // and 3757. Each number from 0 to 19999 comes up once, while the path keeps the plain i.
  for (int i = 0; i < kListed; ++i)
    text += "Old song " + std::to_string(i * 7919 % kListed) + " by Someone\t/home/user/music/old/" +
            std::to_string(i) + ".mid\t+0\t1\r\n";
  return text;
}

// Stands in for the list page without drawing anything, so the times hold no widget work. It keeps
// only the size of the last full list it was given.
class QuietPage : public ListPageView {
 public:
  explicit QuietPage(AppState& st, std::string dir) : st_(st), dir_(std::move(dir)) {}
  void ShowTitles(const std::vector<std::string>& t) override { shown_ = t.size(); }
  void ReplaceTitle(int, const std::string&) override {}
  void RemoveTitle(int) override {}
  int CurrentRow() const override { return -1; }
  std::vector<int> SelectedRows() const override { return {}; }
  std::string NameText() const override { return {}; }
  void SetNameText(const std::string&) override {}
  std::string PathText() const override { return {}; }
  void SetPathText(const std::string&) override {}
  int PreferenceIndex() const override { return -1; }
  void SetPreferenceIndex(int) override {}
  int VolumeBarPosition() const override { return 0; }
  void SetVolumeBarPosition(int) override {}
  void SetVolumeText(const std::string&) override {}
  void SetDocumentButtons(bool, bool) override {}
  std::optional<std::string> ChooseMidiFile(const std::string&, const std::string&) override { return {}; }
  // Answers at once with the songs folder, where a real page would wait for the user.
  void ChooseDirectory() override { st_.DirectoryChoice = dir_; }
  std::size_t shown_ = 0;

 private:
  AppState& st_;
  std::string dir_;
};

class QuietProgress : public ProgressPort {
 public:
  void Begin() override {}
  void Show(int, int) override {}
  void End() override {}
};

class Messages : public MessagePort {
 public:
  void ShowMessage(const std::string& text) override { last = text; }
  std::string last;
};

double Seconds(const std::function<void()>& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Baseline(const Places& p, const std::string& listText) {
  // Splitting the old list happens before the clock starts; only the folder walk, the reads, the
  // appends and the sort are timed.
  std::vector<std::string> lines = SplitTextLines(listText);
  return Seconds([&] {
    char head[255];
    for (const auto& entry : fs::directory_iterator(p.songs)) {
      const std::string path = entry.path().string();
      std::FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) continue;
      std::size_t got = std::fread(head, 1, sizeof head, f);
      std::fclose(f);
      // Keeps the read's result in use, so the compiler cannot treat it as dead.
      benchmark::DoNotOptimize(got);
      lines.push_back("!1 " + entry.path().filename().string() + "\t" + path + "\t0\t1");
    }
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
      return CompareListText(a, b) < 0;
    });
  });
}

double AutoAdd(const Places& p, const std::string& listText, std::size_t& listed) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // editor is made.
  std::ofstream(p.home / "LYRAN.DT0", std::ios::binary | std::ios::trunc) << listText;
  AppState st;
  st.ProgramDir = st.List0FileDir = p.home.string() + "/";
  QuietPage page(st, p.songs.string());
  Messages messages;
  QuietProgress progress;
  ListEditor editor(st, 0, page, messages, progress);
  // Runs before the timed span, so its cost is not part of the result.
  editor.PageChosen();
  double seconds = Seconds([&] { editor.AutoButtonClick(); });
  listed = page.shown_;
  return seconds;
}

// Takes a copy, so the caller's order survives. The input must not be empty; for an even count the
// upper middle value is returned, v[2] of four.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace
}  // namespace lyran

int main(int argc, char** argv) {
  using namespace lyran;
  // A non-numeric argument gives 0 from atoi and is raised to 1, which also keeps Median's input
  // non-empty.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const Places places = Prepare();
  const std::string listText = ListText();
  std::vector<double> base, ours;
  std::size_t listed = 0;
  AutoAdd(places, listText, listed);   // warms the page cache for both
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      base.push_back(Baseline(places, listText));
      ours.push_back(AutoAdd(places, listText, listed));
    } else {
      ours.push_back(AutoAdd(places, listText, listed));
      base.push_back(Baseline(places, listText));
    }
    std::printf("round %d: baseline %.1f ms, auto add %.1f ms\n", r + 1, base.back() * 1e3, ours.back() * 1e3);
  }
  // Each AutoAdd overwrites the count, so this checks the last run only; on a mismatch no median
  // is printed.
  if (listed != static_cast<std::size_t>(kFiles + kListed)) {
    std::printf("auto add left %zu titles, expected %d\n", listed, kFiles + kListed);
    return 1;
  }
  const double b = Median(base), o = Median(ours);
  std::printf("median: baseline %.1f ms, auto add %.1f ms\n", b * 1e3, o * 1e3);
  std::printf("auto add / read-and-sort baseline: %.2f (target <= 1.50)\n", o / b);
  return 0;
}
