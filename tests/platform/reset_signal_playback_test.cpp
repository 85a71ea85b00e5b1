// FluidSynth, the program's sequencer, accepts each reset signal file and plays its track
// to the end in a few tens of milliseconds. (Its player then reports the end only after
// a further grace of two seconds for reverb tails.)
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(ResetSignalPlaybackTest, FluidSynthPlaysEachFileToItsEnd) {
  const char* dir = std::getenv("LYRAN95_BUILD_DIR");
  ASSERT_NE(dir, nullptr);
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  for (const char* name : {"LYRAN_GM.MID", "LYRAN_GS.MID", "LYRAN_88.MID"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(dir) + "/" + name;
    ASSERT_TRUE(fluid_is_midifile(path.c_str()));

    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    ASSERT_EQ(fluid_player_add(player, path.c_str()), FLUID_OK);
    ASSERT_EQ(fluid_player_play(player), FLUID_OK);

    std::vector<float> left(64), right(64);
    long frames = 0, trackEnd = -1;
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < 44100 * 5) {
      fluid_synth_write_float(synth, 64, left.data(), 0, 1, right.data(), 0, 1);
      frames += 64;
      if (trackEnd < 0 && fluid_player_get_total_ticks(player) > 0 &&
          fluid_player_get_current_tick(player) >= fluid_player_get_total_ticks(player))
        trackEnd = frames;
    }
    EXPECT_EQ(fluid_player_get_status(player), FLUID_PLAYER_DONE);
    const double ms = trackEnd * 1000.0 / 44100;
    EXPECT_GE(ms, 20);
    EXPECT_LE(ms, 55);

    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
}

}  // namespace
