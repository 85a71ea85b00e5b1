// The device where FluidSynth cannot be loaded: ctest runs this test with a directory
// first on LD_LIBRARY_PATH whose libfluidsynth.so.3 is no library, so that the loader
// finds it and gives up. Nothing is made; every method is safe and Open says why.
#include <gtest/gtest.h>

#include "platform/fluid_library.h"
#include "platform/synth_volume.h"
#include "platform/device_fixture.h"

namespace lyran {
namespace {

TEST(NoFluidSynthTest, TheLibraryIsNamedWithTheLoadersReason) {
  try {
    // FAIL() returns from the test rather than throwing, so the catch below sees only what Fluid()
    // itself raises.
    Fluid();
    FAIL() << "FluidSynth was loaded: run this test through ctest, which hides it";
  } catch (const DeviceError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("libfluidsynth.so.3 を読み込めません: "), std::string::npos) << text;
    // The C library's loader gives this reason for a file smaller than an ELF header, which proves
    // the stub was found; a missing file would read differently.
    EXPECT_NE(text.find("file too short"), std::string::npos) << text;
  }
}

TEST(NoFluidSynthTest, TheDeviceMakesNothingAndOpenSaysWhy) {
  const DeviceConfig::Output outputs[] = {DeviceConfig::Output::Driver, DeviceConfig::Output::WavFile,
                                          DeviceConfig::Output::Pull};
  for (const DeviceConfig::Output output : outputs) {
    SCOPED_TRACE(int(output));
    test::PostQueue queue;
    DeviceConfig config;
    config.soundFont = test::kTestSoundFont;
    config.output = output;
    config.audioFile = testing::TempDir() + "no_fluidsynth.wav";
    FluidSequencer device(config, queue.Poster());
    SynthVolume volume(device);
    EXPECT_FALSE(device.SynthExists());
    // Stays true with no synth behind it, so only SynthExists tells that the library is absent.
    EXPECT_TRUE(device.SoundFontLoaded());
    EXPECT_FALSE(device.OutputOpen());

    device.SetFileName(test::kRealSong);
    try {
      device.Open();
      FAIL() << "Open succeeded without FluidSynth";
    } catch (const DeviceError& e) {
      const std::string text = e.what();
      // rfind from position 0 matches only at the start, so the loader's own reason may follow
      // freely.
      EXPECT_EQ(text.rfind("ＭＩＤＩシンセサイザを起動できませんでした\nFluidSynth のライブラリ libfluidsynth.so.3 を", 0), 0u)
          << text;
    }
    EXPECT_EQ(device.Mode(), DeviceMode::NotOpen);
    // The failed Open left the mode at NotOpen, where transport calls throw, while RequestNotice
    // and Close below must return quietly.
    EXPECT_THROW(device.Play(), DeviceError);
    EXPECT_THROW(device.Pause(), DeviceError);
    EXPECT_THROW(device.Stop(), DeviceError);
    device.RequestNotice();
    device.Close();
    EXPECT_THROW(device.SwitchSoundFont(test::kTestSoundFont), DeviceError);
    // The refused switch leaves no font pending and none current.
    EXPECT_EQ(device.NextSoundFont(), std::nullopt);
    EXPECT_TRUE(device.CurrentSoundFont().path.empty());
    device.SetEffects(false);
    EXPECT_EQ(device.ChannelPresetName(0), "");
    float left[64], right[64];
    EXPECT_FALSE(device.Pull(left, right, 64));
    // The buffers start uninitialised, so a Pull that returns false must still have written
    // silence.
    EXPECT_EQ(left[0], 0.0f);
    uint32_t level = 0;
    EXPECT_FALSE(volume.GetVolume(0, level));
    EXPECT_FALSE(volume.SetVolume(0, level));
    // Neither the failed Open nor RequestNotice may leave a post queued.
    EXPECT_EQ(queue.RunAll(), 0);
  }
}

}  // namespace
}  // namespace lyran
