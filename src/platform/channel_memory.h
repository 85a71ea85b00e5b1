// What a MIDI port device has sent of a song, channel by channel, so that nothing is left
// sounding and a song can go on after a pause: the notes held (by key), and the setup in
// force (bank select, program, every controller, pitch bend, channel pressure). The
// device's own thread and the UI thread, with the device's lock held.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lyran {

class ChannelMemory {
 public:
  // Takes one message as it goes out.
  void Sent(std::string_view bytes);
  // Note-off for every note held, then All Sound Off and All Notes Off (and the sustain
  // pedals up) on all sixteen channels; forgets the notes.
  std::vector<std::string> Silence();
  // What the song set up so far, channel by channel: the controllers (bank select first),
  // then program and pitch bend, in the order a module needs them.
  std::vector<std::string> Setup() const;
  // No note held, no pedal down.
  bool Quiet() const;
  // A new song: nothing is held, nothing set up.
  void Clear();

 private:
  struct Channel {
    std::bitset<128> held;
    std::array<int16_t, 120> controller{};  // -1: never set
    int16_t program = -1;
    int16_t pressure = -1;
    int bend = -1;                          // 14 bits
  };
  std::array<Channel, 16> channels_ = Fresh();
  static std::array<Channel, 16> Fresh();
};

}  // namespace lyran
