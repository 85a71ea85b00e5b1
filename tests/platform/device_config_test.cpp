// The expert's audio buffer setting: SIZE or SIZExCOUNT within FluidSynth's limits; any
// other text keeps the player's buffers and makes the driver fail, naming the variable.
#include "platform/device_config.h"

#include <gtest/gtest.h>

namespace lyran {
namespace {

TEST(DeviceConfig, TheBufferVariableTakesASizeAndACount) {
  const struct {
    const char* text;
    int size, count;
    bool usable;
  } cases[] = {
      {"", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, true},
      {"1024", 1024, DeviceConfig::kPeriods, true},
      {"1024x8", 1024, 8, true},
      {"64X2", 64, 2, true},
      {"8192x64", 8192, 64, true},
      {"32", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, false},
      {"9000", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, false},
      {"1024x1", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, false},
      {"1024x", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, false},
      {"x4", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, false},
      {"1024 x 4", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, false},
      {"big", DeviceConfig::kPeriodSize, DeviceConfig::kPeriods, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DeviceConfig config;
    ReadAudioBuffer(c.text, config);
    EXPECT_EQ(config.periodSize, c.size);
    EXPECT_EQ(config.periods, c.count);
    EXPECT_EQ(config.bufferError.empty(), c.usable);
    if (!c.usable) {
      EXPECT_NE(config.bufferError.find("LYRAN95_AUDIO_BUFFER"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace lyran
