// Reads a Standard MIDI File the way the synth's own SMF player will, before that player
// gets it: a file the player would reject or choke on fails here, with the reason, so
// that Open can refuse it. Pure function; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace lyran {

struct SmfFacts {
  int tracks = 0;
  int64_t lastTick = 0;           // absolute tick of the song's last event, over all tracks
  double lastEventSeconds = 0.0;  // when that event plays, by the file's tempo map
};

// Throws DeviceError whose text says what is wrong with the file.
SmfFacts CheckStandardMidiFile(std::string_view bytes);

}  // namespace lyran
