/*
 * Keeps a picture of the sixteen channels from the messages that go out, and turns it back into
 * messages. Sent updates the picture, Silence clears the held notes and returns what ends the
 * sound, and Setup returns what was set without changing anything. The value -1 means never set,
 * and Setup leaves such values out instead of inventing a default. Silence does not record its own
 * messages: the pedal values stay as they were unless the caller passes those messages to Sent.
 */
#include "platform/channel_memory.h"

namespace lyran {
namespace {

constexpr int kBankMsb = 0, kBankLsb = 32;
constexpr int kSustain = 64, kSostenuto = 66;
constexpr int kAllSoundOff = 120, kResetControllers = 121, kAllNotesOff = 123;

// Without b the message has two bytes, the form of program change and channel pressure.
std::string Message(int status, int a, int b = -1) {
  std::string m{char(status), char(a)};
  if (b >= 0) m += char(b);
  return m;
}

// Data entry and the parameter numbers it writes to: sent again out of their order they
// would change a parameter the song never meant to; the module keeps what they set.
bool ParameterController(int number) { return number == 6 || number == 38 || (number >= 96 && number <= 101); }

}  // namespace

std::array<ChannelMemory::Channel, 16> ChannelMemory::Fresh() {
  std::array<Channel, 16> fresh;
  for (Channel& c : fresh) c.controller.fill(-1);
  return fresh;
}

void ChannelMemory::Clear() { channels_ = Fresh(); }

void ChannelMemory::Sent(std::string_view m) {
  if (m.empty()) return;
  const int status = uint8_t(m[0]);
  if (status < 0x80 || status >= 0xF0) return;
  Channel& c = channels_[status & 0x0F];
  const int a = m.size() > 1 ? uint8_t(m[1]) & 0x7F : 0;
  const int b = m.size() > 2 ? uint8_t(m[2]) & 0x7F : 0;
  switch (status & 0xF0) {
    case 0x80: c.held.reset(a); break;
    // In MIDI a note-on with velocity 0 is a note-off.
    case 0x90: b == 0 ? c.held.reset(a) : c.held.set(a); break;
    case 0xB0:
      // The array ends at 119: numbers from 120 up are channel mode messages, not controllers with
      // a value. Of these, 124 to 127 switch the mode and end the notes as well.
      if (a < 120) c.controller[a] = int16_t(b);
      else if (a == kResetControllers) c.controller.fill(-1), c.bend = -1, c.pressure = -1;
      else if (a == kAllNotesOff || a >= 124) c.held.reset();
      break;
    case 0xC0: c.program = int16_t(a); break;
    case 0xD0: c.pressure = int16_t(a); break;
    case 0xE0: c.bend = a | b << 7; break;
  }
}

// A pedal counts as down from value 1; both 0 and -1 (never set) count as up.
bool ChannelMemory::Quiet() const {
  for (const Channel& c : channels_) {
    if (c.held.any() || c.controller[kSustain] > 0 || c.controller[kSostenuto] > 0) return false;
  }
  return true;
}

std::vector<std::string> ChannelMemory::Silence() {
  std::vector<std::string> out;
  for (int ch = 0; ch < 16; ++ch) {
    Channel& c = channels_[ch];
    for (int key = 0; key < 128; ++key)
      if (c.held.test(key)) out.push_back(Message(0x80 | ch, key, 0));
    c.held.reset();
  }
  for (int ch = 0; ch < 16; ++ch) {
    // A pedal held down would keep the next notes ringing after their note-offs.
    for (int pedal : {kSustain, kSostenuto})
      if (channels_[ch].controller[pedal] > 0) out.push_back(Message(0xB0 | ch, pedal, 0));
    out.push_back(Message(0xB0 | ch, kAllSoundOff, 0));
    out.push_back(Message(0xB0 | ch, kAllNotesOff, 0));
  }
  return out;
}

std::vector<std::string> ChannelMemory::Setup() const {
  std::vector<std::string> out;
  for (int ch = 0; ch < 16; ++ch) {
    const Channel& c = channels_[ch];
    // The bank takes effect with the program change after it.
    for (int number : {kBankMsb, kBankLsb})
      if (c.controller[number] >= 0) out.push_back(Message(0xB0 | ch, number, c.controller[number]));
    if (c.program >= 0) out.push_back(Message(0xC0 | ch, c.program));
    for (int number = 0; number < 120; ++number) {
      if (number == kBankMsb || number == kBankLsb || ParameterController(number) || c.controller[number] < 0) continue;
      out.push_back(Message(0xB0 | ch, number, c.controller[number]));
    }
    if (c.pressure >= 0) out.push_back(Message(0xD0 | ch, c.pressure));
    // Splits the 14 bits the way Sent joined them, low part first: 8192 gives 8192 & 127 = 0 and
    // 8192 >> 7 = 64.
    if (c.bend >= 0) out.push_back(Message(0xE0 | ch, c.bend & 0x7F, c.bend >> 7));
  }
  return out;
}

}  // namespace lyran
