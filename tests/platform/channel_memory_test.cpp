// What the MIDI port device knows to be sounding and set up on each channel: the note-offs
// and resets that leave nothing on, and the setup sent again when a song goes on.
#include "platform/channel_memory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/midi_file.h"

namespace lyran::test {
namespace {

bool Has(const std::vector<std::string>& messages, const std::string& m) {
  return std::find(messages.begin(), messages.end(), m) != messages.end();
}

TEST(ChannelMemory, SilenceAnswersEveryHeldNoteThenResetsAllSixteenChannels) {
  ChannelMemory memory;
  for (const std::string& m : {Bytes({0x90, 60, 100}), Bytes({0x90, 64, 100}), Bytes({0x80, 64, 0}),
                               Bytes({0x93, 40, 1}), Bytes({0x93, 41, 100}), Bytes({0x93, 41, 0}),
                               Bytes({0xB3, 64, 127})}) {
    memory.Sent(m);
  }
  EXPECT_FALSE(memory.Quiet());
  const std::vector<std::string> out = memory.Silence();
  // Held: 60 on channel 1 and 40 on channel 4; 64 and 41 were answered already.
  EXPECT_EQ(out[0], Bytes({0x80, 60, 0}));
  EXPECT_EQ(out[1], Bytes({0x83, 40, 0}));
  EXPECT_FALSE(Has(out, Bytes({0x80, 64, 0})));
  EXPECT_TRUE(Has(out, Bytes({0xB3, 64, 0})));  // the pedal up
  for (int ch = 0; ch < 16; ++ch) {
    EXPECT_TRUE(Has(out, Bytes({0xB0 | ch, 120, 0}))) << ch;
    EXPECT_TRUE(Has(out, Bytes({0xB0 | ch, 123, 0}))) << ch;
  }
  for (const std::string& m : out) memory.Sent(m);
  EXPECT_TRUE(memory.Quiet());
  EXPECT_EQ(memory.Silence().size(), 32u);  // nothing held any more
}

TEST(ChannelMemory, SetupComesBackBankFirstWithoutTheParameterControllers) {
  ChannelMemory memory;
  for (const std::string& m : {Bytes({0xC2, 48}), Bytes({0xB2, 7, 100}), Bytes({0xB2, 0, 8}), Bytes({0xB2, 32, 1}),
                               Bytes({0xB2, 101, 0}), Bytes({0xB2, 100, 0}), Bytes({0xB2, 6, 12}),
                               Bytes({0xE2, 0, 0x50}), Bytes({0xB2, 7, 80}), Bytes({0xD2, 30})}) {
    memory.Sent(m);
  }
  const std::vector<std::string> expected = {Bytes({0xB2, 0, 8}), Bytes({0xB2, 32, 1}), Bytes({0xC2, 48}),
                                             Bytes({0xB2, 7, 80}), Bytes({0xD2, 30}), Bytes({0xE2, 0, 0x50})};
  EXPECT_EQ(memory.Setup(), expected);
  memory.Sent(Bytes({0xB2, 121, 0}));  // Reset All Controllers
  const std::vector<std::string> afterReset = {Bytes({0xC2, 48})};
  EXPECT_EQ(memory.Setup(), afterReset);
  memory.Clear();
  EXPECT_TRUE(memory.Setup().empty());
}

}  // namespace
}  // namespace lyran::test
