/*
 * Joins the ALSA and JACK backends behind one list and one open call, picking the backend by the
 * port name's prefix.
 */
#include "platform/midi_port.h"

#include "player/sequencer_device.h"

namespace lyran {

MidiPortList ListMidiPorts() {
  MidiPortList all = ListAlsaPorts();
  // Where JACK cannot be reached this holds only a problem, so the ALSA ports are still listed.
  MidiPortList jack = ListJackPorts();
  all.ports.insert(all.ports.end(), jack.ports.begin(), jack.ports.end());
  all.problems.insert(all.problems.end(), jack.problems.begin(), jack.problems.end());
  return all;
}

std::unique_ptr<MidiPort> OpenMidiPort(const std::string& name) {
  // Both prefixes are five characters long: "jack:synth:in" reaches the backend as "synth:in".
  if (name.starts_with("jack:")) return OpenJackPort(name.substr(5));
  if (name.starts_with("alsa:")) return OpenAlsaPort(name.substr(5));
  throw DeviceError("ＭＩＤＩポート「" + name + "」の名前は alsa: か jack: で始まりません");
}

}  // namespace lyran
