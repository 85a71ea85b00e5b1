// The events of a clean file (smf_reader.h) as a device that sends them itself needs
// them: every track merged in time order, each event with its time by the file's tempo
// map and its bytes as they go out on a MIDI cable (a channel message whole, a SysEx from
// F0 to F7). Tempo events give the times and are not sent. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lyran {

struct TimedMidiEvent {
  int64_t micros = 0;  // from the song's start
  std::string bytes;
};

// Throws SmfUnplayable where the bytes are not a clean file (the reader wrote them, so
// that only happens to bytes from elsewhere).
std::vector<TimedMidiEvent> SmfTimeline(const std::string& cleanSmf);

}  // namespace lyran
