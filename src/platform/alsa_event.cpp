/*
 * Sorts a message by its status byte, checks its length and fills the part of the event that
 * belongs to that kind. A SysEx is handed over by pointer, a channel message by value. Flags other
 * than the length bits stay as the caller set them, and a refused message leaves the event
 * untouched.
 */
#include "platform/alsa_event.h"

namespace lyran {

bool EncodeAlsaEvent(std::string_view m, snd_seq_event_t& ev) {
  if (m.empty()) return false;
  const uint8_t status = uint8_t(m[0]);
  if (status == 0xF0) {
    if (m.size() < 2 || uint8_t(m.back()) != 0xF7) return false;
    ev.type = SND_SEQ_EVENT_SYSEX;
    ev.flags = (ev.flags & ~SND_SEQ_EVENT_LENGTH_MASK) | SND_SEQ_EVENT_LENGTH_VARIABLE;
    ev.data.ext.len = unsigned(m.size());
    ev.data.ext.ptr = const_cast<char*>(m.data());
    return true;
  }
  // There is no running status: a message that starts with a data byte is refused, as are F1 to
  // FF.
  if (status < 0x80 || status > 0xEF) return false;
  const int kind = status & 0xF0;
  const size_t length = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
  if (m.size() != length) return false;
  const unsigned char channel = status & 0x0F;
  const int a = uint8_t(m[1]) & 0x7F;
  const int b = length == 3 ? uint8_t(m[2]) & 0x7F : 0;
  ev.flags = (ev.flags & ~SND_SEQ_EVENT_LENGTH_MASK) | SND_SEQ_EVENT_LENGTH_FIXED;
  switch (kind) {
    case 0x80:
    case 0x90:
    case 0xA0:
      ev.type = kind == 0x80 ? SND_SEQ_EVENT_NOTEOFF : kind == 0x90 ? SND_SEQ_EVENT_NOTEON : SND_SEQ_EVENT_KEYPRESS;
      ev.data.note.channel = channel;
      ev.data.note.note = (unsigned char)a;
      ev.data.note.velocity = (unsigned char)b;
      ev.data.note.off_velocity = 0;
      ev.data.note.duration = 0;
      return true;
    case 0xB0:
    case 0xC0:
    case 0xD0:
      ev.type = kind == 0xB0 ? SND_SEQ_EVENT_CONTROLLER : kind == 0xC0 ? SND_SEQ_EVENT_PGMCHANGE : SND_SEQ_EVENT_CHANPRESS;
      ev.data.control.channel = channel;
      ev.data.control.param = kind == 0xB0 ? unsigned(a) : 0;
      ev.data.control.value = kind == 0xB0 ? b : a;
      return true;
    case 0xE0:
      ev.type = SND_SEQ_EVENT_PITCHBEND;
      ev.data.control.channel = channel;
      ev.data.control.param = 0;
      // The low seven bits come first: data 00 40 gives 0 | 64 << 7 = 8192, less 8192 is 0, the
      // centre. The range is -8192 to 8191.
      ev.data.control.value = (a | b << 7) - 8192;
      return true;
  }
  return false;
}

}  // namespace lyran
