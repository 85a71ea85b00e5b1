// Builds small Standard MIDI Files in memory for tests: format 0 or 1, 480 ticks per
// quarter, 500 000 us per quarter (so 960 ticks are one second). Header-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lyran::test {

class MidiTrack {
 public:
  // One event `delta` ticks after the previous one.
  MidiTrack& Event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    VarLen(delta);
    data_.insert(data_.end(), bytes);
    return *this;
  }
  MidiTrack& Note(uint32_t delta, uint8_t key, uint32_t length, uint8_t channel = 0, uint8_t velocity = 100) {
    Event(delta, {static_cast<uint8_t>(0x90 | channel), key, velocity});
    return Event(length, {static_cast<uint8_t>(0x80 | channel), key, 0});
  }
  MidiTrack& Text(uint32_t delta, uint8_t type, const std::string& text) {
    VarLen(delta);
    data_.push_back(0xFF);
    data_.push_back(type);
    VarLen(static_cast<uint32_t>(text.size()));
    data_.insert(data_.end(), text.begin(), text.end());
    return *this;
  }
  MidiTrack& SysEx(uint32_t delta, const std::vector<uint8_t>& message) {  // message from F0 to F7
    VarLen(delta);
    data_.push_back(0xF0);
    VarLen(static_cast<uint32_t>(message.size() - 1));
    data_.insert(data_.end(), message.begin() + 1, message.end());
    return *this;
  }
  MidiTrack& End(uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
  const std::vector<uint8_t>& Bytes() const { return data_; }

 private:
  void VarLen(uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n) data_.push_back(buf[--n]);
  }
  std::vector<uint8_t> data_;
};

inline std::string MidiFile(const std::vector<MidiTrack>& tracks, uint16_t division = 480) {
  std::string out = "MThd";
  auto be32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
  };
  auto be16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
  };
  be32(6);
  be16(tracks.size() > 1 ? 1 : 0);
  be16(static_cast<uint16_t>(tracks.size()));
  be16(division);
  for (const auto& t : tracks) {
    out += "MTrk";
    be32(static_cast<uint32_t>(t.Bytes().size()));
    out.append(t.Bytes().begin(), t.Bytes().end());
  }
  return out;
}

// A one-track song: `notes` notes of `key`, each `ticks` long, one after the other.
inline std::string SimpleSong(uint8_t key, int notes, uint32_t ticks = 480, uint8_t program = 0) {
  MidiTrack t;
  t.Event(0, {0xC0, program});
  for (int i = 0; i < notes; ++i) t.Note(0, key, ticks);
  t.End();
  return MidiFile({t});
}

}  // namespace lyran::test
