// Feeds any bytes to the MIDI file reader: it must never crash, a clean file it writes
// must read back as the very same bytes, and what it hands the synth stays within what
// the synth's player takes (tracks, song length).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/smf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lyran::CleanSmf song;
  try {
    song = lyran::ReadStandardMidiFile(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const lyran::SmfUnplayable&) {
    return 0;
  }
  const lyran::CleanSmf again = lyran::ReadStandardMidiFile(song.bytes);  // a clean file is playable
  if (again.bytes != song.bytes || again.facts.tracks != song.facts.tracks ||
      again.facts.lastTick != song.facts.lastTick)
    std::abort();
  if (song.facts.tracks < 1 || song.facts.tracks > lyran::kMaxSmfTracks || song.facts.lastEventSeconds > 6 * 3600.0)
    std::abort();
  return 0;
}
