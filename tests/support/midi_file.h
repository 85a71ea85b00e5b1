// Builds Standard MIDI Files in memory for tests, byte by byte, so that broken files are
// as easy to make as good ones. Header-only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace lyran::test {

inline std::string Be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
inline std::string Vlq(uint32_t v) {
  std::string out(1, char(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
  return out;
}
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += char(b);
  return out;
}
// One event: its delta time, then its bytes.
inline std::string Ev(uint32_t delta, std::initializer_list<int> bytes) { return Vlq(delta) + Bytes(bytes); }
inline std::string EndOfTrack(uint32_t delta = 0) { return Ev(delta, {0xFF, 0x2F, 0x00}); }
inline std::string Track(const std::string& events) { return "MTrk" + Be32(uint32_t(events.size())) + events; }
inline std::string Header(int format, int tracks, int division = 480) {
  return "MThd" + Be32(6) + Bytes({0, format, tracks >> 8, tracks & 0xFF, division >> 8, division & 0xFF});
}
// At the default tempo, 480 ticks are half a second.
inline std::string OneTrackSong(const std::string& events) { return Header(0, 1) + Track(events); }

// A one-track song: `notes` notes of `key` on `program`, each `ticks` long, one after
// the other.
inline std::string SimpleSong(int key, int notes, uint32_t ticks = 480, int program = 0) {
  std::string events = Ev(0, {0xC0, program});
  for (int i = 0; i < notes; ++i) events += Ev(0, {0x90, key, 100}) + Ev(ticks, {0x80, key, 0});
  return OneTrackSong(events + EndOfTrack());
}

}  // namespace lyran::test
