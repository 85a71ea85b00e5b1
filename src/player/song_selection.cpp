#include "player/song_selection.h"

#include <algorithm>
#include <cstdio>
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

// A building-list line with what the orders need of it, as a view into the building
// list, which outlives the build. `copy` stands for the second place of an L song: its
// text is made from the line when it is queued.
struct Candidate {
  std::string_view line;
  int rank = 0;
  bool marked = false;
  bool copy = false;
};

bool Queueable(int rank) { return rank >= 0 && rank <= 2; }

// The three bytes of a mark never hold a TAB, so they are the title's first three.
std::string_view WithoutMark(std::string_view line) { return line.substr(3); }

// A line without TAB (count 0) names no song and is no candidate.
Candidate MakeCandidate(std::string_view line, const ListLineFields& fields) {
  Candidate c;
  c.line = line;
  c.rank = PreferenceRankValue(fields.count >= 4 ? fields.PreferenceRank : std::string_view());
  c.marked = HasNewMark(line);
  return c;
}

std::vector<Candidate> ReadCandidates(const StringList& building) {
  std::vector<Candidate> candidates;
  candidates.reserve(static_cast<std::size_t>(building.Count()));
  for (std::string_view line : building) {
    ListLineFields fields = SplitListLine(line);
    if (fields.count > 0) candidates.push_back(MakeCandidate(line, fields));
  }
  return candidates;
}

// The second place of an L song: its line with rank M. Never longer than the line, whose
// rank field held at least one byte; it begins with the same title, so it is marked
// when the line is, and it is an M song.
void MakeCopyText(std::string_view line, std::string& text) {
  const ListLineFields f = SplitListLine(line);
  text.assign(f.Title).append("\t").append(f.Path).append("\t").append(f.AutoVolume).append("\t1");
}

// Room for the queue's lines: every queueable candidate and a second place for each L
// song (the draws leave some S songs out, so that is at most).
void ReserveQueue(StringList& queue, const std::vector<Candidate>& candidates) {
  std::size_t lines = 0, bytes = 0;
  for (const Candidate& c : candidates) {
    if (!Queueable(c.rank)) continue;
    const std::size_t times = c.rank == 0 ? 2 : 1;
    lines += times;
    bytes += times * c.line.size();
  }
  queue.Reserve(lines, bytes);
}

void SortByLine(std::vector<std::string_view>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](std::string_view a, std::string_view b) { return CompareListText(a, b) < 0; });
}

// Draws positions of the building list uniformly until it is empty, acting on the line
// drawn and deleting it: L is queued and a copy with rank M joins the end of the list, M
// is queued, S is queued when a second draw in 0..9 is below 5, R and any other rank are
// not. `dropMarked` deletes marked lines without queueing them. The position tree makes
// this O(n log n) with the very draws of deleting from a plain list.
void WeightedDraw(std::vector<Candidate>& pool, bool dropMarked, RandomSource& random, StringList& queue) {
  std::size_t room = 0;
  for (const Candidate& c : pool)
    if (c.rank == 0 && !(dropMarked && c.marked)) ++room;
  pool.reserve(pool.size() + room);
  PositionTree positions(static_cast<int>(pool.size()), static_cast<int>(pool.size() + room));
  std::string copyText;
  while (positions.Count() > 0) {
    const Candidate c = pool[static_cast<std::size_t>(positions.Take(random.Below(positions.Count())))];
    if (dropMarked && c.marked) continue;
    switch (c.rank) {
      case 0:
        queue.Add(c.line);
        pool.push_back(Candidate{c.line, 1, c.marked, true});
        positions.Append();
        break;
      case 1:
        if (!c.copy) {
          queue.Add(c.line);
        } else {
          MakeCopyText(c.line, copyText);
          queue.Add(copyText);
        }
        break;
      case 2:
        if (random.Below(10) < 5) queue.Add(c.line);
        break;
      default:
        break;
    }
  }
}

// Every line of the order is a line of the building list, or the end of one: the
// building list keeps them as its lines, and becomes the queue.
void NormalOrder(const std::vector<Candidate>& candidates, StringList& building) {
  std::vector<std::string_view> lines;
  lines.reserve(candidates.size());
  for (const Candidate& c : candidates)
    if (Queueable(c.rank)) lines.push_back(c.marked ? WithoutMark(c.line) : c.line);
  SortByLine(lines);
  building.KeepParts(lines);
}

void NewFirstOrder(std::vector<Candidate>& candidates, RandomSource& random, StringList& queue) {
  std::vector<std::string_view> marked;
  for (const Candidate& c : candidates)
    if (c.marked && Queueable(c.rank)) marked.push_back(c.line);
  SortByLine(marked);
  for (std::string_view line : marked) queue.Add(line);
  WeightedDraw(candidates, true, random, queue);
}

void LoadBuildingList(const AppState& st, int list, StringList& building) {
  if (list == 0 || list == 1) {
    building.LoadFromFile(st.ListFile(list));
    return;
  }
  StringList first;
  first.LoadFromFile(st.List0File());
  building.LoadFromFile(st.List1File());
  building.AddLines(first);
}

// The queue's lines are held once: in the building list's buffer (NOR) or in one of
// their own (the draws), the building list's going when the build ends.
void ShowQueue(PlayerContext& ctx, const StringList& queue) {
  ctx.st.MainListBox.SetSorted(false);
  ctx.st.MainListBox.Assign(queue);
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

// The paths in an order drawn uniformly, as the queue's lines.
StringList DrawUniformly(const std::vector<std::string>& paths, RandomSource& random) {
  StringList drawn;
  std::size_t bytes = 0;
  for (const std::string& path : paths) bytes += path.size();
  drawn.Reserve(paths.size(), bytes);
  PositionTree positions(static_cast<int>(paths.size()), static_cast<int>(paths.size()));
  while (positions.Count() > 0)
    drawn.Add(paths[static_cast<std::size_t>(positions.Take(random.Below(positions.Count())))]);
  return drawn;
}

}  // namespace

void BuildListQueue(PlayerContext& ctx, int list) {
  if (list < 0 || list > 2) throw std::out_of_range("BuildListQueue: そのようなリストはありません");
  AppState& st = ctx.st;
  // The queue is built from views into the building list, which goes with the build.
  StringList building;
  LoadBuildingList(st, list, building);
  std::vector<Candidate> candidates = ReadCandidates(building);
  if (st.settings.RNDMODE == NOR) {
    NormalOrder(candidates, building);
    ShowQueue(ctx, building);
  } else {
    // The draws add the second places of L songs: the queue's lines are copied together.
    StringList queue;
    ReserveQueue(queue, candidates);
    if (st.settings.RNDMODE == NEW) NewFirstOrder(candidates, ctx.random, queue);
    else WeightedDraw(candidates, false, ctx.random, queue);
    ShowQueue(ctx, queue);
  }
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
  // The paths go to the queue as they are: no building list holds a second copy.
  if (!paths.empty()) {
    st.MainListBox.SetSorted(st.settings.RNDMODE != RND);
    if (st.settings.RNDMODE == RND) st.MainListBox.Assign(DrawUniformly(paths, ctx.random));
    else st.MainListBox.Assign(paths);
    ctx.view.ShowQueueLines(st.MainListBox, QueueLineForm::NumberedPath);
  } else {
    ctx.main.ShowDisplayText(kNoFiles, 1);
  }
  st.MainListBox.SetSorted(false);
  ReportSkippedFiles(ctx, listing.unnamed, tooLong);
}

}  // namespace lyran
