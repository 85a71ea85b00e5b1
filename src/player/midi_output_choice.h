// MidiOutputChoice: where the songs go, as the sound source page sees it: the embedded
// synth (an empty name) or one MIDI port of the system, named as the settings keep it
// ("alsa:<client>:<port>", "jack:<client>:<port>"). A choice is heard from the next song
// on. UI thread only.
#pragma once

#include <string>
#include <vector>

namespace lyran {

struct MidiOutputPort {
  std::string name;   // as the settings keep it
  std::string label;  // as the page shows it (UTF-8)
};

struct MidiOutputPorts {
  std::vector<MidiOutputPort> ports;
  std::vector<std::string> problems;  // why a kind of port cannot be listed (UTF-8)
};

class MidiOutputChoice {
 public:
  virtual ~MidiOutputChoice() = default;
  // The system's writable ports, read now.
  virtual MidiOutputPorts Ports() = 0;
  // The output chosen for the next songs; empty: the embedded synth.
  virtual std::string Chosen() const = 0;
  virtual void Choose(const std::string& name) = 0;
  // Where the song that plays (or played last) went: empty for the embedded synth.
  virtual std::string Playing() const = 0;
};

}  // namespace lyran
