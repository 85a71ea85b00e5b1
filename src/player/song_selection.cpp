#include "player/song_selection.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "core/file_system.h"
#include "core/string_list.h"
#include "playlist/list_entry.h"
#include "player/position_tree.h"

namespace lyran {
namespace {

// A building-list line with what the orders need of it, as views into the building
// list's lines (or into the copies made by the draw), which outlive the build; `source`
// is that line itself, handed over to the queue once the order is known.
struct Candidate {
  std::string* source = nullptr;
  std::string_view line;
  ListLineFields fields;
  int rank = 0;
  bool marked = false;
};

// A line of the queue to be: the candidate's line, with or without its NewMark.
struct QueueLine {
  std::string* source = nullptr;
  std::string_view line;
  bool withoutMark = false;
};

bool Queueable(int rank) { return rank >= 0 && rank <= 2; }

QueueLine AsIs(const Candidate& c) { return {c.source, c.line, false}; }

// The three bytes of a mark never hold a TAB, so they are the title's first three.
QueueLine WithoutMark(const Candidate& c) { return {c.source, c.line.substr(3), true}; }

// A line without TAB (count 0) names no song and is no candidate.
Candidate MakeCandidate(std::string& line, const ListLineFields& fields) {
  Candidate c;
  c.source = &line;
  c.line = line;
  c.fields = fields;
  c.rank = PreferenceRankValue(fields.count >= 4 ? fields.PreferenceRank : std::string_view());
  c.marked = HasNewMark(line);
  return c;
}
Candidate MakeCandidate(std::string& line) { return MakeCandidate(line, SplitListLine(line)); }

std::vector<Candidate> ReadCandidates(std::vector<std::string>& building) {
  std::vector<Candidate> candidates;
  candidates.reserve(building.size());
  for (std::string& line : building) {
    ListLineFields fields = SplitListLine(line);
    if (fields.count > 0) candidates.push_back(MakeCandidate(line, fields));
  }
  return candidates;
}

void SortByLine(std::vector<QueueLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const QueueLine& a, const QueueLine& b) {
    return CompareListText(a.line, b.line) < 0;
  });
}

// Draws positions of the building list uniformly until it is empty, acting on the line
// drawn and deleting it: L is queued and a copy with rank M joins the end of the list, M
// is queued, S is queued when a second draw in 0..9 is below 5, R and any other rank are
// not. `dropMarked` deletes marked lines without queueing them. The position tree makes
// this O(n log n) with the very draws of deleting from a plain list. The copies' texts
// are kept in `copies`, whose lines never move.
void WeightedDraw(std::vector<Candidate>& pool, bool dropMarked, RandomSource& random,
                  std::deque<std::string>& copies, std::vector<QueueLine>& queue) {
  std::size_t room = 0;
  for (const Candidate& c : pool)
    if (c.rank == 0 && !(dropMarked && c.marked)) ++room;
  pool.reserve(pool.size() + room);
  PositionTree positions(static_cast<int>(pool.size()), static_cast<int>(pool.size() + room));
  while (positions.Count() > 0) {
    const Candidate& c = pool[static_cast<std::size_t>(positions.Take(random.Below(positions.Count())))];
    if (dropMarked && c.marked) continue;
    switch (c.rank) {
      case 0: {
        queue.push_back(AsIs(c));
        const ListLineFields& f = c.fields;
        copies.push_back(ShortString(std::string(f.Title) + "\t" + std::string(f.Path) + "\t" +
                                     std::string(f.AutoVolume) + "\t1"));
        pool.push_back(MakeCandidate(copies.back()));   // no reallocation: room was reserved
        positions.Append();
        break;
      }
      case 1:
        queue.push_back(AsIs(c));
        break;
      case 2:
        if (random.Below(10) < 5) queue.push_back(AsIs(c));
        break;
      default:
        break;
    }
  }
}

std::vector<QueueLine> NormalOrder(const std::vector<Candidate>& candidates) {
  std::vector<QueueLine> queue;
  queue.reserve(candidates.size());
  for (const Candidate& c : candidates)
    if (Queueable(c.rank)) queue.push_back(c.marked ? WithoutMark(c) : AsIs(c));
  SortByLine(queue);
  return queue;
}

std::vector<QueueLine> NewFirstOrder(std::vector<Candidate>& candidates, RandomSource& random,
                                     std::deque<std::string>& copies) {
  std::vector<QueueLine> queue;
  for (const Candidate& c : candidates)
    if (c.marked && Queueable(c.rank)) queue.push_back(AsIs(c));
  SortByLine(queue);
  WeightedDraw(candidates, true, random, copies, queue);
  return queue;
}

void LoadBuildingList(AppState& st, int list) {
  if (list == 0 || list == 1) {
    st.SubListBox.LoadFromFile(st.ListFile(list));
    return;
  }
  StringList first;
  first.LoadFromFile(st.List0File());
  st.SubListBox.LoadFromFile(st.List1File());
  st.SubListBox.AddLines(first.TakeLines());
}

// Every queue line is a candidate of its own (an L song's second place is its copy), so
// each building line moves into the queue once, and no line is held twice.
void ShowQueue(PlayerContext& ctx, const std::vector<QueueLine>& queue) {
  std::vector<std::string> lines;
  lines.reserve(queue.size());
  for (const QueueLine& q : queue) {
    lines.push_back(std::move(*q.source));
    if (q.withoutMark) lines.back().erase(0, 3);
  }
  ctx.st.MainListBox.SetSorted(false);
  ctx.st.MainListBox.Assign(std::move(lines));
  ctx.view.ShowQueueLines(ctx.st.MainListBox, QueueLineForm::ListEntry);
}

// A directory text ending in exactly one "/" ("/" stays "/").
std::string WithSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The directory of an EASY run, or empty when there is none.
std::string EasyDirectory(PlayerContext& ctx) {
  if (!ctx.st.settings.EASYDIR.empty()) return WithSeparator(ctx.st.settings.EASYDIR);
  ctx.directories.ChooseDirectory();
  if (ctx.st.DirectoryChoice.empty()) return {};
  return WithSeparator(ctx.st.DirectoryChoice);
}

// One section of the scan's message: what was skipped, how many, and the first names.
void AddSkippedSection(std::string& text, const char* utf8Head, const std::vector<std::string>& cp932Names) {
  if (cp932Names.empty()) return;
  constexpr std::size_t kShown = 10;
  if (!text.empty()) text += "\r\n";
  text += Sjis(utf8Head) + Sjis("（") + std::to_string(cp932Names.size()) + Sjis(" 件）");
  for (std::size_t i = 0; i < cp932Names.size() && i < kShown; ++i) text += "\r\n" + cp932Names[i];
  if (cp932Names.size() > kShown) text += "\r\n...";
}

// The files a scan cannot queue, in one message: names without a CP932 form, and paths
// that do not fit in the 255 bytes of a queue line (they would be cut, then missed).
void ReportSkippedFiles(PlayerContext& ctx, const std::vector<std::string>& utf8Unnamed,
                        const std::vector<std::string>& tooLong) {
  std::vector<std::string> unnamed;
  for (const std::string& name : utf8Unnamed) unnamed.push_back(Sjis(name));
  std::string text;
  AddSkippedSection(text, "名前を Shift-JIS で表せない MIDIファイルを飛ばした", unnamed);
  AddSkippedSection(text, "パスが 255 バイトを超える MIDIファイルを飛ばした", tooLong);
  if (!text.empty()) ctx.messages.ShowMessage(text);
}

std::vector<std::string> DrawUniformly(std::vector<std::string> lines, RandomSource& random) {
  std::vector<std::string> drawn;
  drawn.reserve(lines.size());
  PositionTree positions(static_cast<int>(lines.size()), static_cast<int>(lines.size()));
  while (positions.Count() > 0)
    drawn.push_back(std::move(lines[static_cast<std::size_t>(positions.Take(random.Below(positions.Count())))]));
  return drawn;
}


}  // namespace

void BuildListQueue(PlayerContext& ctx, int list) {
  if (list < 0 || list > 2) throw std::out_of_range("BuildListQueue: そのようなリストはありません");
  AppState& st = ctx.st;
  LoadBuildingList(st, list);
  // The building list's lines move into the queue: it ends empty, its lines held once.
  std::vector<std::string> building = st.SubListBox.TakeLines();
  std::vector<Candidate> candidates = ReadCandidates(building);
  std::deque<std::string> copies;
  std::vector<QueueLine> queue;
  switch (st.settings.RNDMODE) {
    case NOR:
      queue = NormalOrder(candidates);
      break;
    case NEW:
      queue = NewFirstOrder(candidates, ctx.random, copies);
      break;
    default:
      WeightedDraw(candidates, false, ctx.random, copies, queue);
      break;
  }
  ShowQueue(ctx, queue);
  st.QueueList = static_cast<uint8_t>(list);
}

int CurrentBandList(PlayerContext& ctx) {
  const Settings& settings = ctx.st.settings;
  if (settings.TIMBAND.size() != 12) return 0;
  int start[6];
  for (int k = 0; k < 6; ++k)
    start[k] = ParseDecimal(std::string_view(settings.TIMBAND).substr(static_cast<std::size_t>(2 * k), 2)).value_or(0);
  const int hour = ctx.clock.CurrentHour();
  int band = -1;      // latest start at or before the hour
  int latest = -1;    // latest start of all
  for (int k = 0; k < 6; ++k) {
    if (start[k] <= hour && (band < 0 || start[k] >= start[band])) band = k;
    if (latest < 0 || start[k] >= start[latest]) latest = k;
  }
  return settings.PROGRM[band >= 0 ? band : latest];
}

void ScanEasyDirectory(PlayerContext& ctx) {
  static const std::string kCancelled = Sjis(".. 再生を中止した");
  static const std::string kNoFiles = Sjis(".. MIDIファイルなし");
  AppState& st = ctx.st;
  const std::string dir = EasyDirectory(ctx);
  if (dir.empty()) {
    ctx.main.ShowDisplayText(kCancelled, 1);
    return;
  }
  DirectoryListing listing;
  try {
    if (DirectoryExists(dir)) listing = ListFilesWithExtension(dir, ".MID");
  } catch (const std::runtime_error&) {
    // A directory that cannot be read holds no MIDI file the run could play.
  }
  std::vector<std::string> paths, tooLong;
  paths.reserve(listing.names.size());
  for (const std::string& name : listing.names) {
    if (dir.size() + name.size() > kShortStringMax) tooLong.push_back(name);
    else paths.push_back(dir + name);
  }
  // The paths go to the queue as they are: the building list holds no second copy.
  st.SubListBox.Clear();

  if (!paths.empty()) {
    st.MainListBox.SetSorted(st.settings.RNDMODE != RND);
    if (st.settings.RNDMODE == RND) st.MainListBox.Assign(DrawUniformly(std::move(paths), ctx.random));
    else st.MainListBox.Assign(std::move(paths));
    ctx.view.ShowQueueLines(st.MainListBox, QueueLineForm::NumberedPath);
  } else {
    ctx.main.ShowDisplayText(kNoFiles, 1);
  }
  st.MainListBox.SetSorted(false);
  ReportSkippedFiles(ctx, listing.unnamed, tooLong);
}

}  // namespace lyran
