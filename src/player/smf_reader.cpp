#include "player/smf_reader.h"

#include <algorithm>
#include <limits>
#include <iterator>
#include <map>
#include <vector>

namespace lyran {
namespace {

// A song that would last longer is taken for a file whose delta times are damaged: it
// would hold the player in silence for hours.
constexpr double kMaxSongSeconds = 6 * 3600.0;
// The synth's player counts ticks in a signed 32-bit number.
constexpr int64_t kMaxTick = std::numeric_limits<int32_t>::max() / 2;
constexpr uint32_t kDefaultTempo = 500000;
// The largest delta time that four bytes hold.
constexpr int64_t kMaxDelta = 0x0FFFFFFF;

[[noreturn]] void Unplayable(const char* reason) { throw SmfUnplayable(reason); }

uint32_t Big32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}
int Big16(std::string_view b, size_t at) { return uint8_t(b[at]) << 8 | uint8_t(b[at + 1]); }

void PutBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift);
}
void PutBig16(std::string& out, int v) {
  out += char(v >> 8);
  out += char(v);
}
void PutVarLen(std::string& out, uint64_t v) {
  char bytes[10];
  int n = 0;
  bytes[n++] = char(v & 0x7F);
  while (v >>= 7) bytes[n++] = char(0x80 | (v & 0x7F));
  while (n > 0) out += bytes[--n];
}

// A byte that old sequencers and recorders leave where an event or its data should be:
// system common and real-time messages, which a file cannot hold. F7 is the escape.
bool IsStraySystemByte(uint8_t c) { return c >= 0xF1 && c <= 0xFE && c != 0xF7; }

// Four printable ASCII bytes, as every chunk type is.
bool LooksLikeChunkType(std::string_view id) {
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

struct Event {
  int64_t tick = 0;
  std::string bytes;  // a channel message with its status, F0 with its length and data, or FF 51 03 ...
};

struct TrackEvents {
  std::vector<Event> events;
  int64_t endTick = 0;
};

// The bytes of one track chunk, never read past its end.
class TrackCursor {
 public:
  TrackCursor(std::string_view bytes, size_t begin, size_t end) : b_(bytes), pos_(begin), end_(end) {}

  bool Byte(uint8_t& c) {
    if (pos_ >= end_) return false;
    c = uint8_t(b_[pos_++]);
    return true;
  }
  void Unread() { --pos_; }
  // At most four bytes; a longer number is damage.
  bool VarLen(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c;
      if (!Byte(c)) return false;
      value = (value << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  bool Take(uint32_t n, std::string_view& out) {
    if (n > end_ - pos_) return false;
    out = b_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  size_t Position() const { return pos_; }

 private:
  std::string_view b_;
  size_t pos_, end_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}

  CleanSmf Read() {
    ReadHeader();
    ReadChunks();
    if (tracks_.empty()) Unplayable("トラックがありません");
    MergeExtraTracks();
    CutAtTheLongestTime();
    if (std::none_of(tracks_.begin(), tracks_.end(), [](const TrackEvents& t) { return !t.events.empty(); }))
      Unplayable("演奏できるイベントがありません");
    CleanSmf song;
    song.facts.tracks = int(tracks_.size());
    for (const TrackEvents& t : tracks_) song.facts.lastTick = std::max(song.facts.lastTick, t.endTick);
    song.facts.lastEventSeconds = SecondsAt(song.facts.lastTick);
    for (const TrackEvents& t : tracks_) {
      if (!t.events.empty()) song.facts.lastMessageTick = std::max(song.facts.lastMessageTick, t.events.back().tick);
    }
    song.facts.lastMessageSeconds = SecondsAt(song.facts.lastMessageTick);
    song.facts.setupOnly = std::none_of(tracks_.begin(), tracks_.end(), [](const TrackEvents& t) {
      return std::any_of(t.events.begin(), t.events.end(), [](const Event& e) {
        return (uint8_t(e.bytes[0]) & 0xF0) == 0x90 && e.bytes.size() == 3 && e.bytes[2] != 0;
      });
    });
    song.bytes = Write();
    return song;
  }

 private:
  void ReadHeader() {
    if (b_.size() < 4 || b_.substr(0, 4) != "MThd") Unplayable("標準ＭＩＤＩファイルではありません（先頭に MThd がない）");
    if (b_.size() < 14) Unplayable("ヘッダが途中で切れています");
    const uint32_t length = Big32(b_, 4);
    if (length < 6) Unplayable("ヘッダが壊れています");
    // The format word is not needed: the tracks say what the file holds.
    division_ = Big16(b_, 12);
    if (division_ & 0x8000) Unplayable("SMPTE フレーム単位の時間は再生できません");
    if (division_ == 0) Unplayable("四分音符の分解能が 0 です");
    // A longer header is skipped, unless a track begins right after its fields: then its
    // length is damage, as is a length past the end of the file.
    const bool trackAfterFields = b_.size() >= 18 && b_.substr(14, 4) == "MTrk";
    pos_ = length <= b_.size() - 8 && !trackAfterFields ? 8 + size_t(length) : 14;
  }

  // Every track chunk of the file, whatever the header's count says; other chunks are
  // skipped, and garbage where a chunk should begin is passed over up to the next track.
  void ReadChunks() {
    while (pos_ <= b_.size() && b_.size() - pos_ >= 8) {
      const std::string_view id = b_.substr(pos_, 4);
      const uint64_t length = Big32(b_, pos_ + 4);
      const size_t body = pos_ + 8;
      const size_t left = b_.size() - body;
      if (id == "MTrk") {
        const size_t end = body + size_t(std::min<uint64_t>(length, left));
        size_t stoppedAt = 0;
        const bool ended = ReadTrack(body, end, stoppedAt);
        // A length that runs past the file is wrong; after a whole track the next chunk
        // is looked for where the track ended.
        pos_ = length > left && ended ? stoppedAt : end;
      } else if (LooksLikeChunkType(id) && length <= left) {
        pos_ = body + size_t(length);
      } else {
        ResyncAt(pos_ + 1);
      }
      if (pos_ < b_.size() && b_.size() - pos_ >= 8 && !LooksLikeChunkType(b_.substr(pos_, 4))) ResyncAt(pos_);
    }
  }

  void ResyncAt(size_t from) {
    const size_t next = b_.find("MTrk", from);
    pos_ = next == std::string_view::npos ? b_.size() : next;
  }

  // Reads one track's events into tracks_; true when it ended with its end-of-track
  // event. `stoppedAt` is where reading stopped.
  bool ReadTrack(size_t begin, size_t end, size_t& stoppedAt) {
    TrackCursor in(b_, begin, end);
    TrackEvents track;
    int64_t tick = 0;
    bool ended = false;
    bool statusWaiting = false;  // a status byte found inside a damaged event starts the next one
    for (;;) {
      uint32_t delta = 0;
      if (!statusWaiting && !in.VarLen(delta)) break;
      statusWaiting = false;
      if (tick + delta > kMaxTick) break;
      tick += delta;
      uint8_t status;
      if (!ReadStatus(in, status)) break;
      if (status == 0xFF) {
        bool endOfTrack = false;
        if (!ReadMeta(in, tick, track, endOfTrack)) break;
        if (endOfTrack) {
          track.endTick = std::max(track.endTick, tick);
          ended = true;
          break;
        }
      } else if (status == 0xF0 || status == 0xF7) {
        if (!ReadSysEx(in, status, tick, track)) break;
      } else {
        const int result = ReadChannelEvent(in, status, tick, track);
        if (result < 0) break;
        statusWaiting = result == 0;
      }
    }
    stoppedAt = in.Position();
    if (!track.events.empty()) track.endTick = std::max(track.endTick, track.events.back().tick);
    // A chunk without a single event or any length adds nothing.
    if (!track.events.empty() || track.endTick > 0) tracks_.push_back(std::move(track));
    return ended;
  }

  // The status of the next event: stray system bytes are passed over, and a data byte
  // takes the running status (when there is none, it is passed over too).
  bool ReadStatus(TrackCursor& in, uint8_t& status) {
    for (;;) {
      uint8_t c;
      if (!in.Byte(c)) return false;
      if (c & 0x80) {
        if (IsStraySystemByte(c)) continue;
        status = c;
        return true;
      }
      if (running_ & 0x80) {
        in.Unread();
        status = running_;
        return true;
      }
    }
  }

  // Tempo changes are kept; other meta events mean nothing to the synth. False when the
  // event is cut off.
  bool ReadMeta(TrackCursor& in, int64_t tick, TrackEvents& track, bool& endOfTrack) {
    uint8_t type;
    uint32_t length;
    if (!in.Byte(type) || !in.VarLen(length)) return false;
    std::string_view data;
    if (type == 0x2F) {
      endOfTrack = true;  // whatever its length says
      return true;
    }
    if (!in.Take(length, data)) return false;
    if (type == 0x51 && length == 3) {
      const uint32_t tempo = uint32_t(uint8_t(data[0])) << 16 | uint32_t(uint8_t(data[1])) << 8 | uint8_t(data[2]);
      if (tempo == 0) return true;  // no time at all: the tempo in force goes on
      track.events.push_back({tick, std::string("\xFF\x51\x03", 3) + std::string(data)});
      tempos_[tick] = tempo;
    }
    return true;
  }

  // A SysEx message is kept; an escaped one (F7) is dropped, as the synth's player
  // cannot read it. The running status goes on after both.
  bool ReadSysEx(TrackCursor& in, uint8_t status, int64_t tick, TrackEvents& track) {
    uint32_t length;
    std::string_view data;
    if (!in.VarLen(length) || !in.Take(length, data)) return false;
    if (status == 0xF0 && length > 0) {
      std::string bytes(1, char(0xF0));
      PutVarLen(bytes, length);
      bytes += data;
      track.events.push_back({tick, std::move(bytes)});
    }
    return true;
  }

  // 1: the event was read; 0: a status byte came where its data should be, so the event
  // is dropped and that byte starts the next one; -1: the track ends inside the event.
  int ReadChannelEvent(TrackCursor& in, uint8_t status, int64_t tick, TrackEvents& track) {
    running_ = status;
    const int kind = status & 0xF0;
    const int count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    std::string bytes(1, char(status));
    while (int(bytes.size()) <= count) {
      uint8_t c;
      if (!in.Byte(c)) return -1;
      if (IsStraySystemByte(c)) continue;
      if (c & 0x80) {
        in.Unread();
        return 0;
      }
      bytes += char(c);
    }
    track.events.push_back({tick, std::move(bytes)});
    return 1;
  }

  // Merges the tracks past what the synth's player takes into its last track, keeping
  // the order of events at the same tick (track by track).
  void MergeExtraTracks() {
    if (int(tracks_.size()) <= kMaxSmfTracks) return;
    TrackEvents merged;
    for (size_t t = kMaxSmfTracks - 1; t < tracks_.size(); ++t) {
      merged.endTick = std::max(merged.endTick, tracks_[t].endTick);
      for (Event& e : tracks_[t].events) merged.events.push_back(std::move(e));
    }
    std::stable_sort(merged.events.begin(), merged.events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    tracks_.resize(kMaxSmfTracks - 1);
    tracks_.push_back(std::move(merged));
  }

  // Delta times that would make the song last for hours: what comes after six hours is
  // dropped, and the song ends with the last event it keeps.
  void CutAtTheLongestTime() {
    int64_t last = 0;
    for (const TrackEvents& t : tracks_) last = std::max(last, t.endTick);
    if (SecondsAt(last) <= kMaxSongSeconds) return;
    int64_t low = 0, high = last;  // SecondsAt(low) is within the limit, SecondsAt(high) is not
    while (high - low > 1) {
      const int64_t mid = low + (high - low) / 2;
      (SecondsAt(mid) <= kMaxSongSeconds ? low : high) = mid;
    }
    for (TrackEvents& t : tracks_) {
      auto past = std::find_if(t.events.begin(), t.events.end(), [low](const Event& e) { return e.tick > low; });
      t.events.erase(past, t.events.end());
      if (t.endTick > low) t.endTick = t.events.empty() ? 0 : t.events.back().tick;
    }
    std::erase_if(tracks_, [](const TrackEvents& t) { return t.events.empty() && t.endTick == 0; });
  }

  // Tempo events of every track count, in tick order, as the player applies them.
  double SecondsAt(int64_t tick) const {
    double seconds = 0;
    int64_t at = 0;
    uint32_t tempo = kDefaultTempo;
    for (const auto& [when, value] : tempos_) {
      if (when >= tick) break;
      seconds += double(when - at) * tempo / division_ / 1e6;
      at = when;
      tempo = value;
    }
    return seconds + double(tick - at) * tempo / division_ / 1e6;
  }

  // The delta time from `at` to `tick`. Events left out (text, escapes, stray bytes) can
  // leave a gap longer than a delta time holds; it is bridged by tempo events that
  // restate the tempo in force, which change nothing of the song.
  void PutDelta(std::string& body, int64_t& at, int64_t tick) const {
    while (tick - at > kMaxDelta) {
      at += kMaxDelta;
      PutVarLen(body, kMaxDelta);
      const uint32_t tempo = TempoAt(at);
      body += "\xFF\x51\x03";
      body += char(tempo >> 16);
      body += char(tempo >> 8);
      body += char(tempo);
    }
    PutVarLen(body, uint64_t(tick - at));
    at = tick;
  }

  uint32_t TempoAt(int64_t tick) const {
    auto after = tempos_.upper_bound(tick);
    return after == tempos_.begin() ? kDefaultTempo : std::prev(after)->second;
  }

  std::string Write() const {
    std::string out = "MThd";
    PutBig32(out, 6);
    PutBig16(out, tracks_.size() == 1 ? 0 : 1);
    PutBig16(out, int(tracks_.size()));
    PutBig16(out, division_);
    for (const TrackEvents& t : tracks_) {
      std::string body;
      int64_t at = 0;
      for (const Event& e : t.events) {
        PutDelta(body, at, e.tick);
        body += e.bytes;
      }
      PutDelta(body, at, t.endTick);
      body += "\xFF\x2F";
      body += '\0';
      out += "MTrk";
      PutBig32(out, uint32_t(body.size()));
      out += body;
    }
    return out;
  }

  std::string_view b_;
  size_t pos_ = 0;
  uint8_t running_ = 0;
  int division_ = 0;
  std::vector<TrackEvents> tracks_;
  std::map<int64_t, uint32_t> tempos_;
};

}  // namespace

CleanSmf ReadStandardMidiFile(std::string_view bytes) { return Reader(bytes).Read(); }

}  // namespace lyran
