// The weighted draw against the plain way of doing it (pick a position of the building
// list, act on its line, delete it), and its distribution with the real random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "core/string_list.h"
#include "player/song_selection.h"
#include "player/std_random_source.h"
#include "playlist/list_entry.h"
#include "support/fakes.h"
#include "support/recording_random.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using Lines = std::vector<std::string>;

// What one draw yields. The record of requests to the random source is kept beside the results
// because two draws can be compared number by number only if they ask alike.
struct Built {
  Lines queue;
  Lines display;
  std::vector<int> asked;
};

// The draw exactly as written down, on a plain vector.
Built NaiveQueue(Lines building, bool newFirst, uint64_t seed) {
  test::RecordingRandom random(seed);
  Built out;
  auto rankOf = [](const std::string& line) {
    PlayListEntry e;
    ParseListLine(line, e);
    return PreferenceRankValue(e.PreferenceRank);
  };
  // These lines must go before the first draw, since each one left in would change the size passed
  // to Below and with it the sequence.
  std::erase_if(building, [](const std::string& l) { return l.find('\t') == std::string::npos; });
  if (newFirst) {
    for (const auto& line : building)
      if (HasNewMark(line) && rankOf(line) >= 0 && rankOf(line) <= 2) out.queue.push_back(line);
    // Titles in the random lists repeat, so lines can compare equal; the stable sort keeps those
    // in file order.
    std::stable_sort(out.queue.begin(), out.queue.end(),
                     [](const auto& a, const auto& b) { return CompareListText(a, b) < 0; });
  }
  while (!building.empty()) {
    int i = random.Below(static_cast<int>(building.size()));
    // A copy, not a reference, because the push_back below may move the vector's storage.
    const std::string line = building[static_cast<std::size_t>(i)];
    PlayListEntry e;
    ParseListLine(line, e);
    int rank = PreferenceRankValue(e.PreferenceRank);
    // With newFirst a marked song is already at the front or left out. Drawing it still uses up a
    // random number but queues nothing.
    if (!(newFirst && HasNewMark(line))) {
      if (rank == 0) {
        out.queue.push_back(line);
        // The copy has rank 1, so it is queued once when drawn and makes no further copy. Being
        // appended, it leaves index i on the drawn line for the erase below.
        building.push_back(e.Title + "\t" + e.Path + "\t" + e.AutoVolume + "\t1");
      } else if (rank == 1) {
        out.queue.push_back(line);
      } else if (rank == 2 && random.Below(10) < 5) {
        // Below(10) gives 0 to 9, and 0 to 4 keep the line, which is one time in two. The && asks
        // for this extra number for rank 2 alone.
        out.queue.push_back(line);
      }
    }
    building.erase(building.begin() + i);
  }
  for (const auto& line : out.queue) {
    PlayListEntry e;
    ParseListLine(line, e);
    // The index stays inside "LMSR" because lines of ranks other than 0 to 2 never reach the
    // queue.
    out.display.push_back(std::string(1, "LMSR"[PreferenceRankValue(e.PreferenceRank)]) + " " + e.AutoVolume +
                          " " + e.Title);
  }
  out.asked = random.asked;
  return out;
}

Lines RandomList(std::mt19937& gen, int size) {
  static const char* marks[] = {"", "", "", "!1 ", "!2 ", "!3 ", "2 !"};
  // Ranks 1 and 2 stand here twice, so each comes up a quarter of the time; -1 and 7 lie outside
  // the four ranks.
  static const char* ranks[] = {"0", "1", "2", "3", "1", "2", "-1", "7"};
  Lines lines;
  for (int i = 0; i < size; ++i) {
    if (gen() % 20 == 0) {
      lines.push_back("");   // no TAB
      continue;
    }
    std::string title = std::string(marks[gen() % 7]) + (gen() % 2 ? "song " : "Song ") + std::to_string(gen() % 50);
    lines.push_back(title + "\t/m/" + std::to_string(i) + ".mid\t" + FormatAutoVolume(int(gen() % 11) - 5) + "\t" +
                    ranks[gen() % 8]);
  }
  return lines;
}

TEST(WeightedDraw, AsksForTheSameNumbersAndBuildsTheSameQueueAsThePlainDraw) {
  test::TempDir home;
  std::mt19937 gen(12345);
  for (int round = 0; round < 400; ++round) {
    // The first 390 rounds use 0 to 69 lines, the empty list among them, and the last ten use
    // 1500.
    int size = round < 390 ? static_cast<int>(gen() % 70) : 1500;
    Lines lines = RandomList(gen, size);
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    home.write("LYRAN.DT0", text);
    for (OrderMode order : {NEW, RND}) {
      test::FakeWorld w;
      w.st.List0FileDir = home.dir();
      w.st.settings.RNDMODE = order;
      // The plain draw below gets the same seed, so equal requests receive equal answers.
      test::RecordingRandom random(round);
      PlayerContext ctx{w.st, w.device, w.volume, w.main, w.view, w.messages, random, w.clock,
                        w.directories, w.artists, w.artistLists, w.openTimer, w.introTimer};
      BuildListQueue(ctx, 0);
      Built want = NaiveQueue(lines, order == NEW, round);
      // Compared before the queues, since one request too many or too few would shift the later
      // picks and hide where the two draws parted.
      ASSERT_EQ(random.asked, want.asked) << "round " << round;
      ASSERT_EQ(w.st.MainListBox.Lines(), want.queue) << "round " << round;
      ASSERT_EQ(w.view.lines, want.display) << "round " << round;
    }
  }
}

TEST(WeightedDraw, QueuesLTwiceSHalfTheTimeRNeverWithEvenFirstPositions) {
  test::TempDir home;
  const std::string L = "Long\tl.mid\t+2\t0", S = "Short\ts.mid\t+0\t2", R = "Rare\tr.mid\t+0\t3";
  Lines list = {L, S, R};
  for (int i = 0; i < 7; ++i) list.push_back("Mid " + std::to_string(i) + "\tm.mid\t+0\t1");
  std::string text;
  for (const auto& l : list) text += l + "\r\n";
  home.write("LYRAN.DT0", text);

  test::FakeWorld w;
  w.st.List0FileDir = home.dir();
  w.st.settings.RNDMODE = RND;
  StdRandomSource random;
  PlayerContext ctx{w.st, w.device, w.volume, w.main, w.view, w.messages, random, w.clock,
                    w.directories, w.artists, w.artistLists, w.openTimer, w.introTimer};
  constexpr int kRuns = 6000;
  int shortQueued = 0;
  std::map<std::string, int> first;
  for (int run = 0; run < kRuns; ++run) {
    random.Reseed(static_cast<uint32_t>(run));
    BuildListQueue(ctx, 0);
    const Lines& q = w.st.MainListBox.Lines();
    auto l = std::find(q.begin(), q.end(), L);
    auto copy = std::find(q.begin(), q.end(), "Long\tl.mid\t+2\t1");
    ASSERT_EQ(std::count(q.begin(), q.end(), L), 1);
    ASSERT_EQ(std::count(q.begin(), q.end(), "Long\tl.mid\t+2\t1"), 1);
    // The rank 1 copy comes into being when L is drawn, so it can never precede L.
    ASSERT_LT(l, copy);
    ASSERT_EQ(std::count(q.begin(), q.end(), R), 0);
    shortQueued += static_cast<int>(std::count(q.begin(), q.end(), S));
    // L, its copy and the seven Mid songs make 9 lines, and S makes 10 when it is kept.
    ASSERT_EQ(q.size(), 9u + (std::count(q.begin(), q.end(), S) ? 1 : 0));
    ++first[q.front()];
  }
  // Binomial(6000, 1/2): five standard deviations either side.
  const double sd = std::sqrt(kRuns * 0.25);
  // One standard deviation is about 38.7, so counts from roughly 2807 to 3193 pass.
  EXPECT_NEAR(shortQueued, kRuns / 2, 5 * sd);
  // R is only deleted when drawn, so the first song queued is S when S comes before the
  // eight always-queued songs and is kept (1/9 * 1/2); otherwise it is the first of those
  // eight, each as likely as the others.
  const double p = (1 - 1.0 / 18) / 8;
  // p is 17/144, about 0.118, so each song should come first about 708 times, with a standard
  // deviation near 25 and a margin of 125.
  const double sdFirst = std::sqrt(kRuns * p * (1 - p));
  for (const std::string& song : {L, list[3], list[4], list[5], list[6], list[7], list[8], list[9]})
    EXPECT_NEAR(first[song], kRuns * p, 5 * sdFirst) << song;
}

TEST(StdRandomSource, DrawsInRangeAndRepeatsAfterTheSameSeed) {
  StdRandomSource a, b;
  a.Reseed(7);
  b.Reseed(7);
  // Below(1) can answer nothing but 0, and 2147483647 is the largest 32-bit int. Both sources are
  // asked in step, so they must agree at each n.
  for (int n : {1, 2, 3, 10, 1000, 2147483647}) {
    int x = a.Below(n);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, n);
    EXPECT_EQ(x, b.Below(n));
  }
  EXPECT_THROW(a.Below(0), std::invalid_argument);
}

}  // namespace
}  // namespace lyran
