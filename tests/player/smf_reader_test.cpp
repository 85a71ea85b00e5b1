// The MIDI file reader over damaged and hostile files: each file either plays the notes
// it still holds, or is unplayable with a reason; what plays is a clean file that reads
// back as the very same bytes. Real songs pass, and a song's end is found by its tempo map.
#include "player/smf_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "support/midi_file.h"

namespace lyran::test {
namespace {

using Notes = std::vector<std::pair<int64_t, int>>;  // (tick, key) of every note-on, in time order

// The notes of a clean file, read strictly: a clean file has full status bytes only.
Notes NotesOf(const std::string& clean) {
  Notes notes;
  // The tag, the length and six header bytes take 14 bytes. A clean file must have a header of
  // just this size, or the first chunk check below fails.
  size_t pos = 14;
  auto byte = [&] { return uint8_t(clean.at(pos++)); };
  // Seven bits per byte, with the high bit set while more follow: 0x81 0x70 gives 1 * 128 + 112 =
  // 240. Four bytes are the format's limit.
  auto varLen = [&] {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = byte();
      v = v << 7 | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    ADD_FAILURE() << "a delta time of five bytes";
    return v;
  };
  while (pos < clean.size()) {
    EXPECT_EQ(clean.substr(pos, 4), "MTrk");
    const size_t end = pos + 8 + (uint32_t(uint8_t(clean[pos + 4])) << 24 | uint8_t(clean[pos + 5]) << 16 |
                                  uint8_t(clean[pos + 6]) << 8 | uint8_t(clean[pos + 7]));
    pos += 8;
    // Ticks start again at 0 in each track, since the tracks of a file sound together.
    int64_t tick = 0;
    while (pos < end) {
      tick += varLen();
      const uint8_t status = byte();
      EXPECT_TRUE(status & 0x80) << "running status in a clean file";
      if (status == 0xFF) {
        byte();
        // varLen() moves pos itself. C++17 evaluates the right side of += first, so the length is
        // added to the position after the length bytes.
        pos += varLen();
      } else if (status == 0xF0) {
        pos += varLen();
      } else {
        const uint8_t kind = status & 0xF0;
        const uint8_t key = byte();
        // The order of these tests matters. Program change and channel pressure have one data
        // byte, so they stop before byte() is called. For other messages the second byte is read
        // before the kind is compared with 0x90; the other way round, a note-off would leave its
        // velocity unread and the next delta time would be read from there. A note-on with
        // velocity 0 is a note-off and is not counted.
        if (kind != 0xC0 && kind != 0xD0 && byte() > 0 && kind == 0x90) notes.emplace_back(tick, key);
      }
    }
    EXPECT_EQ(pos, end);
  }
  // Notes were gathered track by track; sorting the pairs merges them by tick, then by key.
  std::stable_sort(notes.begin(), notes.end());
  return notes;
}

// The note-off comes 240 ticks after the note-on, so a following Note(0, ...) starts 240 ticks
// after this one. That is how three notes land on 0, 240 and 480.
std::string Note(uint32_t delta, int key) { return Ev(delta, {0x90, key, 100}) + Ev(240, {0x80, key, 0}); }
std::string ThreeNotes() { return Ev(0, {0xC0, 0}) + Note(0, 60) + Note(0, 62) + Note(0, 64); }
const Notes kThreeNotes = {{0, 60}, {240, 62}, {480, 64}};

// Lengths written earlier in the bytes stay as they were, so a cut track claims more than the file
// holds.
std::string Cut(std::string bytes, size_t dropped) {
  bytes.resize(bytes.size() - dropped);
  return bytes;
}

std::string ManyTracks(int count) {
  std::string file = Header(1, count);
  // Track i has its note at tick i. Keys run from 20 to 119, within MIDI's 0 to 127; track 100
  // uses key 20 again, but at another tick, so no two pairs are equal.
  for (int i = 0; i < count; ++i) file += Track(Note(uint32_t(i), 20 + i % 100) + EndOfTrack());
  return file;
}
Notes ManyTrackNotes(int count) {
  Notes notes;
  for (int i = 0; i < count; ++i) notes.emplace_back(i, 20 + i % 100);
  return notes;
}

struct Row {
  const char* name;
  std::string bytes;
  Notes plays;  // empty: unplayable
};

std::vector<Row> Rows() {
  const std::string song = OneTrackSong(ThreeNotes() + EndOfTrack());
  const std::string track = Track(ThreeNotes() + EndOfTrack());
  const std::string other = "XFIH" + Be32(4) + "abcd";
  // Four bytes with the high bit set and then a fifth: one more than a MIDI number may have,
  // although the value itself would fit in 32 bits.
  const std::string fiveByteNumber = Bytes({0x81, 0x80, 0x80, 0x80, 0x00});
  // The cut of 4 + 5 + 1 bytes removes the end of track, the last note-off (two bytes of delta
  // time, three of message) and the velocity of the third note-on, so two notes are left. A gap of
  // 0x0FFFFFFF ticks lasts about 78 hours at the default tempo, past the six hours a song may
  // last, so the notes after it are dropped. At one microsecond per beat the same gap takes about
  // 0.56 seconds, which takes the time limit out of play in the rows about large tick counts.
  return {
      // Damage that still leaves something to play.
      {"a clean song", song, kThreeNotes},
      {"stray system bytes where events and data should be",
       OneTrackSong(Ev(0, {0xF8, 0x90, 60, 100}) + Ev(240, {0xFE, 0x80, 60, 0}) + Ev(0, {0x90, 62, 0xF8, 100}) +
                    Ev(240, {0xF4, 0xF9, 0x80, 62, 0}) + Ev(0, {0xF1, 0x90, 64, 100}) + Ev(240, {0x80, 64, 0}) +
                    EndOfTrack()),
       kThreeNotes},
      {"running status across a meta event",
       OneTrackSong(Ev(0, {0x90, 60, 100}) + Ev(240, {0xFF, 0x01, 0x01, 'x'}) + Ev(0, {60, 0}) + Ev(0, {62, 100}) +
                    Ev(240, {62, 0}) + Ev(0, {64, 100}) + Ev(240, {64, 0}) + EndOfTrack()),
       kThreeNotes},
      {"running status across a SysEx",
       OneTrackSong(Ev(0, {0x90, 60, 100}) + Ev(240, {0xF0, 0x01, 0xF7}) + Ev(0, {60, 0}) + Ev(0, {62, 100}) +
                    Ev(240, {0xF7, 0x01, 0x00}) + Ev(0, {62, 0}) + Ev(0, {64, 100}) + Ev(240, {64, 0}) + EndOfTrack()),
       kThreeNotes},
      {"running status into the next track",
       Header(1, 2) + Track(Ev(0, {0x90, 60, 100}) + Ev(240, {60, 0}) + EndOfTrack()) +
           Track(Ev(240, {62, 100}) + Ev(240, {62, 0}) + EndOfTrack()),
       {{0, 60}, {240, 62}}},
      {"a track cut inside its last event", Cut(OneTrackSong(ThreeNotes()), 1), {{0, 60}, {240, 62}, {480, 64}}},
      {"a track cut inside a note", Cut(song, 4 + 5 + 1), {{0, 60}, {240, 62}}},
      {"a track cut inside a delta time", Cut(OneTrackSong(ThreeNotes() + Bytes({0x83})), 0), kThreeNotes},
      {"no end of track", OneTrackSong(ThreeNotes()), kThreeNotes},
      {"an end of track with a length", OneTrackSong(ThreeNotes() + Ev(0, {0xFF, 0x2F, 0x01, 0x00})), kThreeNotes},
      {"a chunk of another kind before the first track", Header(0, 1) + other + track, kThreeNotes},
      {"a chunk of another kind between tracks", Header(1, 2) + track + other + Track(Note(0, 72) + EndOfTrack()),
       {{0, 60}, {0, 72}, {240, 62}, {480, 64}}},
      {"garbage between tracks", Header(1, 2) + track + "\x01\x02\xFF garbage" + Track(Note(0, 72) + EndOfTrack()),
       {{0, 60}, {0, 72}, {240, 62}, {480, 64}}},
      {"a track shorter than its events", Header(1, 2) + "MTrk" + Be32(3) + ThreeNotes() + EndOfTrack() + track,
       kThreeNotes},
      {"more tracks claimed than held", Header(1, 3) + track, kThreeNotes},
      {"fewer tracks claimed than held", Header(0, 1) + track + Track(Note(0, 72) + EndOfTrack()),
       {{0, 60}, {0, 72}, {240, 62}, {480, 64}}},
      {"130 tracks", ManyTracks(130), ManyTrackNotes(130)},
      {"a data byte without any status", OneTrackSong(Ev(0, {0x40, 0x40}) + ThreeNotes() + EndOfTrack()), kThreeNotes},
      {"a status byte inside a note",
       OneTrackSong(Ev(0, {0x90, 59, 0x90, 60, 100}) + Ev(240, {0x80, 60, 0}) + EndOfTrack()),
       {{0, 60}}},
      {"a SysEx longer than the file", OneTrackSong(ThreeNotes() + Ev(0, {0xF0}) + Vlq(0x0FFFFFFF) + "\x01\x02"),
       kThreeNotes},
      {"a meta event longer than the file", OneTrackSong(ThreeNotes() + Ev(0, {0xFF, 0x01}) + Vlq(0x0FFFFFFF) + "text"),
       kThreeNotes},
      {"delta times of many hours", OneTrackSong(ThreeNotes() + Note(0x0FFFFFFF, 70) + Note(0x0FFFFFFF, 72)),
       kThreeNotes},
      {"delta times past the tick counter",
       OneTrackSong(Ev(0, {0xFF, 0x51, 0x03, 0, 0, 1}) + ThreeNotes() + Note(0x0FFFFFFF, 70) + Note(0x0FFFFFFF, 71) +
                    Note(0x0FFFFFFF, 72) + Note(0x0FFFFFFF, 73) + Note(0x0FFFFFFF, 74) + EndOfTrack()),
       {{0, 60}, {240, 62}, {480, 64}, {720 + 0x0FFFFFFF, 70}, {960 + 2 * 0x0FFFFFFFll, 71},
        {1200 + 3 * 0x0FFFFFFFll, 72}}},
      {"a gap longer than one delta time holds, left by a dropped event",
       OneTrackSong(Ev(0, {0xFF, 0x51, 0x03, 0, 0, 1}) + Note(0, 60) + Ev(0x0FFFFFFF, {0xFF, 0x01, 0x00}) +
                    Note(0x0FFFFFFF, 62) + EndOfTrack()),
       {{0, 60}, {240 + 2 * 0x0FFFFFFFll, 62}}},
      {"a delta time of five bytes after the notes", OneTrackSong(ThreeNotes() + fiveByteNumber + Bytes({0x90, 70, 1})),
       kThreeNotes},
      // Hostile headers.
      {"zero length", "", {}},
      {"not a MIDI file", "RIFF\x10\0\0\0RMIDdata this is no song at all", {}},
      {"\"MThd\" only", "MThd", {}},
      {"a header cut short", std::string("MThd\0\0\0\x06\0\x01", 10), {}},
      {"a header length too small", "MThd" + Be32(2) + Bytes({0, 0, 0, 1, 1, 0xE0}) + track, {}},
      {"a header length past the end", "MThd" + Be32(0xFFFFFFFF) + Bytes({0, 0, 0, 1, 1, 0xE0}) + track, kThreeNotes},
      {"a header length past its fields", "MThd" + Be32(0x40) + Bytes({0, 0, 0, 1, 1, 0xE0}) + track + std::string(64, 0),
       kThreeNotes},
      {"a longer header", "MThd" + Be32(8) + Bytes({0, 0, 0, 1, 1, 0xE0, 0, 0}) + track, kThreeNotes},
      {"no track", Header(1, 0), {}},
      {"a track without any event", OneTrackSong(EndOfTrack(480)), {}},
      {"format 3", Header(3, 1) + track, kThreeNotes},
      {"division 0", Header(0, 1, 0) + track, {}},
      {"SMPTE time", Header(0, 1, 0xE728) + track, {}},
      {"tempo 0", OneTrackSong(Ev(0, {0xFF, 0x51, 0x03, 0, 0, 0}) + ThreeNotes() + EndOfTrack()), kThreeNotes},
      {"a tempo of the wrong length", OneTrackSong(Ev(0, {0xFF, 0x51, 0x02, 1, 0}) + ThreeNotes() + EndOfTrack()),
       kThreeNotes},
      {"a 5-byte length number", OneTrackSong(Ev(0, {0xFF, 0x01}) + fiveByteNumber + "text" + ThreeNotes()), {}},
      {"a length past the end", Header(0, 1) + "MTrk" + Be32(0x7FFFFFFF) + ThreeNotes() + EndOfTrack(), kThreeNotes},
      {"a chunk of another kind longer than the file", Header(0, 1) + "XFIH" + Be32(0xFFFFFF00) + track, kThreeNotes},
  };
}

TEST(SmfReader, EachFilePlaysWhatItHoldsOrIsUnplayable) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    // No expected notes means the reader must refuse with SmfUnplayable and a reason; an exception
    // of another type would escape and fail the test.
    if (row.plays.empty()) {
      try {
        ReadStandardMidiFile(row.bytes);
        ADD_FAILURE() << "played";
      } catch (const SmfUnplayable& e) {
        EXPECT_GT(std::string(e.what()).size(), 0u);
      }
      continue;
    }
    const CleanSmf song = ReadStandardMidiFile(row.bytes);
    // NotesOf also reports running status and wrong track lengths, so this checks the form of the
    // output as well as its notes.
    EXPECT_EQ(NotesOf(song.bytes), row.plays);
    EXPECT_LE(song.facts.tracks, kMaxSmfTracks);
    EXPECT_EQ(ReadStandardMidiFile(song.bytes).bytes, song.bytes) << "a clean file reads back unchanged";
  }
}

TEST(SmfReader, EveryRealSongPassesAndReadsBackUnchanged) {
  int songs = 0;
  // The iterator throws if the music directory does not exist, so the test fails without those
  // songs; the count at the end catches an empty directory.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/planetblupi/music")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    const CleanSmf song = ReadStandardMidiFile(bytes);
    EXPECT_GT(song.facts.tracks, 1);
    EXPECT_GT(song.facts.lastEventSeconds, 60);
    const CleanSmf again = ReadStandardMidiFile(song.bytes);
    EXPECT_EQ(again.bytes, song.bytes);
    EXPECT_EQ(again.facts.lastTick, song.facts.lastTick);
    ++songs;
  }
  EXPECT_GT(songs, 0);
}

TEST(SmfReader, TheLastEventOfAnyTrackIsTimedByEveryTempoChange) {
  // Track 1 halves the tempo after one beat; track 2 ends three beats in.
  const std::string song = Header(1, 2) + Track(Ev(480, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) + EndOfTrack()) +
                           Track(Ev(0, {0x90, 60, 100}) + Ev(480 * 3, {0x80, 60, 0}) + EndOfTrack());
  SmfFacts facts = ReadStandardMidiFile(song).facts;
  EXPECT_EQ(facts.lastTick, 480 * 3);
  // The tempo change lies in one track and the last event in the other, so both must be timed by
  // one tempo map: 480 ticks at the default 0.5 seconds a beat, then 960 ticks at 1.0 second a
  // beat, 2.5 seconds in all.
  EXPECT_DOUBLE_EQ(facts.lastEventSeconds, 0.5 + 2 * 1.0);
}

TEST(SmfReader, ASilentTailAndTheSongsTimeBaseAreKept) {
  const CleanSmf song = ReadStandardMidiFile(Header(1, 2, 96) + Track(Note(0, 60) + EndOfTrack()) +
                                             Track(EndOfTrack(96 * 8)));
  // The note is over at tick 240; the later end of track in the second track sets the song's end.
  // 768 ticks at 96 a beat are 8 beats of 0.5 seconds.
  EXPECT_EQ(song.facts.lastTick, 96 * 8);
  EXPECT_DOUBLE_EQ(song.facts.lastEventSeconds, 4.0);
  EXPECT_EQ(song.bytes.substr(8, 6), Bytes({0, 1, 0, 2, 0, 96}));
}

TEST(SmfReader, SongsLongerThanSixHoursEndThere) {
  // One beat a second: six hours are 21600 beats.
  const std::string song = Header(0, 1, 1) + Track(Ev(0, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) + Note(0, 60) +
                                                   Note(21600 - 240 - 1, 62) + Note(0, 64) + EndOfTrack());
  const CleanSmf clean = ReadStandardMidiFile(song);
  // A tick is a second here. The second note starts at 240 + 21359 = 21599, just inside the limit,
  // while its note-off and the third note fall at 21839 and are dropped. The last tick is
  // therefore that of a note-on.
  EXPECT_EQ(NotesOf(clean.bytes), (Notes{{0, 60}, {21599, 62}}));
  EXPECT_EQ(clean.facts.lastTick, 21599) << "the song ends with its last event kept";
  EXPECT_DOUBLE_EQ(clean.facts.lastEventSeconds, 21599.0);
}

// What the device needs to know of a file that only sets the synth up: that it holds no
// note, and where its last message lies before its end of track.
TEST(SmfReader, AFileWithoutNotesIsSetupOnlyWithItsLastMessageBeforeItsEnd) {
  const std::string gmOn = Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  struct Case {
    const char* name;
    std::string file;
    bool setupOnly;
    int64_t lastMessage, last;
  };
  // Delta times add up along a track: in the second row the reset is at 0, the controller at 10,
  // the program change at 15 and the end 40 ticks later at 55. A note in one track is enough to
  // make the file a song: in the fourth row the first track alone would be setup, but the second
  // holds a note from 20 to 260.
  const std::vector<Case> cases = {
      {"reset and its wait", OneTrackSong(gmOn + EndOfTrack(40)), true, 0, 40},
      {"reset, controllers, program", OneTrackSong(gmOn + Ev(10, {0xB0, 7, 90}) + Ev(5, {0xC0, 3}) + EndOfTrack(40)),
       true, 15, 55},
      {"a note-on of velocity 0 is a note-off", OneTrackSong(Ev(0, {0x90, 60, 0}) + EndOfTrack(40)), true, 0, 40},
      {"a note in a later track", Header(1, 2) + Track(gmOn + EndOfTrack(40)) + Track(Note(20, 60) + EndOfTrack()),
       false, 260, 260},
      {"a song with a silent tail", OneTrackSong(Note(0, 60) + EndOfTrack(480)), false, 240, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SmfFacts facts = ReadStandardMidiFile(c.file).facts;
    EXPECT_EQ(facts.setupOnly, c.setupOnly);
    EXPECT_EQ(facts.lastMessageTick, c.lastMessage);
    EXPECT_EQ(facts.lastTick, c.last);
    EXPECT_DOUBLE_EQ(facts.lastMessageSeconds, c.lastMessage * 0.5 / 480);
  }
}

}  // namespace
}  // namespace lyran::test
