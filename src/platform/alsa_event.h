// One MIDI message as an ALSA sequencer event: the encoding the ALSA backend sends
// (alsa_midi_port.cpp), a pure function over libasound's event struct, so that it can
// be checked where no sequencer runs. Any thread.
#pragma once

#include <alsa/asoundlib.h>

#include <string_view>

namespace lyran {

// Fills the event's type and data from a whole message (a channel message, or a SysEx
// from F0 to F7, which the event points into: `bytes` must outlive it); false for bytes
// that are no such message. Addressing and time are the caller's.
bool EncodeAlsaEvent(std::string_view bytes, snd_seq_event_t& ev);

}  // namespace lyran
