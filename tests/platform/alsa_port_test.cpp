// The ALSA sequencer backend where it can be checked without a sequencer: each kind of
// message as the event it sends, and, on a machine without /dev/snd/seq, the clean
// refusal with the system's reason (the port list then says why it lists none).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/alsa_event.h"
#include "platform/midi_port.h"
#include "player/sequencer_device.h"
#include "support/midi_file.h"

namespace lyran::test {
namespace {

// Feeds raw MIDI bytes to EncodeAlsaEvent and compares the filled event field by field, then
// checks that malformed bytes are turned down. Case rows hold the expected fields, with a left at
// 0 where the message has no note or controller number. The remaining tests go through
// OpenMidiPort and ListAlsaPorts, where the first reports failure by throwing DeviceError and the
// second by an entry in problems.
struct Case {
  std::string bytes;
  int type;
  int channel;
  int a;      // note or controller number
  int value;  // velocity or controller value
};

TEST(AlsaEvent, ChannelMessagesBecomeTheirEvents) {
  // The channel is the status byte's low four bits, so 0x8F gives 15. Pitch bend is low seven bits
  // first and centred on zero: 0x00, 0x40 is 64 * 128 - 8192 = 0.
  const Case cases[] = {
      {Bytes({0x90, 60, 100}), SND_SEQ_EVENT_NOTEON, 0, 60, 100},
      {Bytes({0x8F, 61, 0}), SND_SEQ_EVENT_NOTEOFF, 15, 61, 0},
      {Bytes({0xA2, 62, 33}), SND_SEQ_EVENT_KEYPRESS, 2, 62, 33},
      {Bytes({0xB3, 7, 90}), SND_SEQ_EVENT_CONTROLLER, 3, 7, 90},
      {Bytes({0xC4, 48}), SND_SEQ_EVENT_PGMCHANGE, 4, 0, 48},
      {Bytes({0xD5, 20}), SND_SEQ_EVENT_CHANPRESS, 5, 0, 20},
      {Bytes({0xE6, 0x00, 0x40}), SND_SEQ_EVENT_PITCHBEND, 6, 0, 0},
      {Bytes({0xE6, 0x7F, 0x7F}), SND_SEQ_EVENT_PITCHBEND, 6, 0, 8191},
      {Bytes({0xE6, 0x00, 0x00}), SND_SEQ_EVENT_PITCHBEND, 6, 0, -8192},
  };
  for (const Case& c : cases) {
    snd_seq_event_t ev{};
    ASSERT_TRUE(EncodeAlsaEvent(c.bytes, ev)) << int(uint8_t(c.bytes[0]));
    EXPECT_EQ(ev.type, c.type);
    EXPECT_EQ(ev.flags & SND_SEQ_EVENT_LENGTH_MASK, SND_SEQ_EVENT_LENGTH_FIXED);
    // The event's data is a union: key pressure is read through note, like the note messages, the
    // rest through control.
    if (c.type == SND_SEQ_EVENT_NOTEON || c.type == SND_SEQ_EVENT_NOTEOFF || c.type == SND_SEQ_EVENT_KEYPRESS) {
      EXPECT_EQ(ev.data.note.channel, c.channel);
      EXPECT_EQ(ev.data.note.note, c.a);
      EXPECT_EQ(ev.data.note.velocity, c.value);
    } else {
      EXPECT_EQ(ev.data.control.channel, c.channel);
      EXPECT_EQ(int(ev.data.control.param), c.a);
      EXPECT_EQ(ev.data.control.value, c.value);
    }
  }
}

TEST(AlsaEvent, ASysExGoesWholeAndOtherBytesAreRefused) {
  const std::string reset = Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
  snd_seq_event_t ev{};
  ASSERT_TRUE(EncodeAlsaEvent(reset, ev));
  EXPECT_EQ(ev.type, SND_SEQ_EVENT_SYSEX);
  EXPECT_EQ(ev.flags & SND_SEQ_EVENT_LENGTH_MASK, SND_SEQ_EVENT_LENGTH_VARIABLE);
  // Compared by explicit length, since the message contains zero bytes that would cut a C string
  // short.
  EXPECT_EQ(std::string(static_cast<const char*>(ev.data.ext.ptr), ev.data.ext.len), reset);
  // In turn: empty, a SysEx without its closing F7, a note-on lacking its velocity, a program
  // change with a byte too many, data without a status byte, and a file's meta event.
  for (const std::string& bad : {std::string(), Bytes({0xF0, 0x41}), Bytes({0x90, 60}), Bytes({0xC0, 1, 2}),
                                 Bytes({0x40, 1, 2}), Bytes({0xFF, 0x2F, 0})}) {
    snd_seq_event_t none{};
    EXPECT_FALSE(EncodeAlsaEvent(bad, none));
  }
}

TEST(AlsaPort, WithoutTheSequencerItRefusesWithTheSystemsReason) {
  if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
  try {
    OpenMidiPort("alsa:SC-88 Pro:SC-88 Pro MIDI 1");
    FAIL() << "opened a port without a sequencer";
  } catch (const DeviceError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("alsa:SC-88 Pro:SC-88 Pro MIDI 1"), std::string::npos) << text;
    EXPECT_NE(text.find("ALSA シーケンサを開けません: "), std::string::npos) << text;
  }
  const MidiPortList list = ListAlsaPorts();
  EXPECT_TRUE(list.ports.empty());
  // Stops here on a wrong count, so that problems[0] below exists.
  ASSERT_EQ(list.problems.size(), 1u);
  EXPECT_EQ(list.problems[0].rfind("ALSA シーケンサを開けません: ", 0), 0u) << list.problems[0];
}

TEST(MidiPort, ANameOfNoKnownKindIsRefused) {
  EXPECT_THROW(OpenMidiPort("SC-88"), DeviceError);
}

}  // namespace
}  // namespace lyran::test
