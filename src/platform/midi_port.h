// The seam between the MIDI port device and the system's MIDI: one open port that takes
// messages, each with the time at which it is to go out on the monotonic clock, and the
// writable ports the system has, named as the settings keep them ("alsa:<client>:<port>",
// "jack:<client>:<port>"). The backends (JACK, the ALSA sequencer) load their libraries at
// run time; tests put a fake in their place.
//
// Threads: Send and Alive from the device's thread or the UI thread, with the device's
// lock held (one sender at a time); the rest on the UI thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lyran {

using MonoTime = std::chrono::steady_clock::time_point;

class MidiPort {
 public:
  virtual ~MidiPort() = default;
  // The name it was opened by.
  virtual const std::string& Name() const = 0;
  // How long before its time a message must be handed over to go out at that time.
  virtual std::chrono::microseconds Lead() const = 0;
  // One whole message (a channel message, or a SysEx from F0 to F7), to go out at `at`;
  // times never decrease from one call to the next. A message that can no longer go out
  // in time goes out at once.
  virtual void Send(MonoTime at, std::string_view bytes) = 0;
  // The port still takes messages: the system and the port connected to are there.
  virtual bool Alive() const = 0;
  // Waits, at most `limit`, until every message handed over has gone out.
  virtual void Drain(std::chrono::milliseconds limit) = 0;
};

struct MidiPortChoice {
  std::string name;   // as the settings keep it
  std::string label;  // as the page shows it
};

// What the system offers, read afresh: the ALSA sequencer's writable ports and the JACK
// MIDI input ports, other than the program's own; and, for each kind that cannot be read,
// why (UTF-8), e.g. "ALSA シーケンサを開けません: No such file or directory".
struct MidiPortList {
  std::vector<MidiPortChoice> ports;
  std::vector<std::string> problems;
};
MidiPortList ListMidiPorts();

// Opens the program's own port and connects it to `name`; throws DeviceError naming the
// port and saying why it cannot.
std::unique_ptr<MidiPort> OpenMidiPort(const std::string& name);

// The ALSA sequencer's and JACK's own lists (midi_port.cpp puts them together).
MidiPortList ListJackPorts();
MidiPortList ListAlsaPorts();
std::unique_ptr<MidiPort> OpenJackPort(const std::string& target);
std::unique_ptr<MidiPort> OpenAlsaPort(const std::string& target);

}  // namespace lyran
