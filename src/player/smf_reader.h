// The program's own reader of Standard MIDI Files. It takes what a damaged file still
// holds, as forgiving players do, and writes it again as a clean file for the synth's
// player, with the facts the device needs of it. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lyran {

// The synth's player (FluidSynth 2.3) plays at most this many tracks: a file of 128
// plays as silence. The tracks past them are merged into the last one it takes.
inline constexpr int kMaxSmfTracks = 127;

struct SmfFacts {
  int tracks = 0;
  int64_t lastTick = 0;           // absolute tick of the song's last event, over all tracks
  double lastEventSeconds = 0.0;  // when that event plays, by the file's tempo map
  // A file with no note in it only sets the synth or module up (a reset signal): its end
  // of track may lie after its last message, as a wait for a module to settle.
  bool setupOnly = false;
  int64_t lastMessageTick = 0;       // absolute tick of the last message written, end of track aside
  double lastMessageSeconds = 0.0;   // when that message plays
};

struct CleanSmf {
  std::string bytes;  // format 0 (one track) or 1, only MTrk chunks, no running status
  SmfFacts facts;
};

// A file in which nothing can be played; what() says why, in Japanese (UTF-8).
class SmfUnplayable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the file holds, as a clean file. Forgiven: bytes F1..FE other than F7 where an
// event or its data should be; running status carried across meta and SysEx events and
// from track to track; a track cut short or a length field too long (its whole events
// play, a cut last event is dropped); chunks of other kinds and garbage between tracks;
// a header whose length, format or track count is wrong; more tracks than the synth's
// player takes (merged); delta times that would hold the song for more than six hours
// or run past the player's tick counter (the rest is dropped). Only channel messages,
// SysEx and tempo changes are written: other meta events mean nothing to the synth, and
// a tempo of 0 or of the wrong length is dropped. Throws SmfUnplayable when there is no
// "MThd" header, no time base, or no event to play. A file written by this reader reads
// back as the very same bytes.
CleanSmf ReadStandardMidiFile(std::string_view bytes);

}  // namespace lyran
