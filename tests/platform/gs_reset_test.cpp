// The reset signals with the real synth and FluidR3, which holds GS variation tones in
// bank 8: after the GS reset or the SC-88 mode set (the reset file's or a song's own), a
// bank select MSB 8 with a program change picks the variation; after the GM reset it
// does not; with no reset signal the synth keeps what the last one set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/device_fixture.h"
#include "platform/fluid_sequencer.h"
#include "platform/roland_mode_set.h"

namespace lyran::test {
namespace {

const char kFluidR3[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const std::string kGmOn = Ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
const std::string kGsReset = Ev(0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
const std::string kModeSet = Ev(0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7});

// Bank MSB 8 and program 4 on channel 1, then a note: "Detuned EP 1" in GS, "Rhodes EP" in GM.
std::string Variation(const std::string& before = "") {
  return OneTrackSong(before + Ev(0, {0xB0, 0, 8}) + Ev(0, {0xC0, 4}) + Ev(0, {0x90, 60, 100}) +
                      Ev(480, {0x80, 60, 0}) + EndOfTrack());
}

std::string ResetFile(const char* name) { return std::string(std::getenv("LYRAN95_BUILD_DIR")) + "/" + name; }

TEST(GsReset, TheResetSignalsSwitchBankSelectionAsTheirModulesDo) {
  TempDir dir;
  const std::string song = dir.Write("variation.mid", Variation());
  const std::string ownGs = dir.Write("own-gs.mid", Variation(kGsReset));
  const std::string ownModeSet = dir.Write("own-88.mid", Variation(kModeSet));
  const std::string ownGm = dir.Write("own-gm.mid", Variation(kGmOn));
  struct Row {
    const char* what;
    std::string reset;  // the reset file played first; empty: none (SENDRST 0)
    std::string song;
    const char* preset;
  } rows[] = {
      {"GM", ResetFile("LYRAN_GM.MID"), song, "Rhodes EP"},
      {"GS after GM", ResetFile("LYRAN_GS.MID"), song, "Detuned EP 1"},
      {"none after GS", "", song, "Detuned EP 1"},
      {"GM after GS", ResetFile("LYRAN_GM.MID"), song, "Rhodes EP"},
      {"none after GM", "", song, "Rhodes EP"},
      {"88 after GM", ResetFile("LYRAN_88.MID"), song, "Detuned EP 1"},
      {"GM again", ResetFile("LYRAN_GM.MID"), song, "Rhodes EP"},
      {"the song's own GS reset", "", ownGs, "Detuned EP 1"},
      {"the song's own GM reset", "", ownGm, "Rhodes EP"},
      {"the song's own mode set", "", ownModeSet, "Detuned EP 1"},
  };
  PostQueue queue;
  DeviceConfig config = PulledConfig();
  config.soundFont = kFluidR3;
  FluidSequencer device(config, queue.Poster());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.reset.empty()) {
      device.SetFileName(row.reset);
      device.Open();
      device.Play();
      Pull(device, queue, device.SampleRate() / 2);
      ASSERT_EQ(device.Mode(), DeviceMode::Stopped);
    }
    device.SetFileName(row.song);
    device.Open();
    device.Play();
    EXPECT_GT(Pull(device, queue, device.SampleRate() / 4).PeakLeft(), 0.01);
    EXPECT_EQ(device.ChannelPresetName(0), row.preset);
    device.Close();
  }
}

TEST(GsReset, OnlyTheModeSetInsideATrackBecomesTheGsReset) {
  const std::string modeSet2 = Ev(0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x01, 0x00, 0xF7});
  const std::string otherDevice = Ev(0, {0xF0, 0x0A, 0x41, 0x11, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7});
  const std::string asText = Ev(0, {0xFF, 0x01, 0x0C}) + kModeSet.substr(1);  // a text event holding the bytes
  const std::string notes = Ev(0, {0x90, 60, 100}) + Ev(10, {60, 0});          // running status
  struct Row {
    const char* what;
    std::string file;
    int mapped;
  } rows[] = {
      {"mode 1 in the second track", Header(1, 2) + Track(notes + EndOfTrack()) + Track(notes + kModeSet + EndOfTrack()),
       1},
      {"mode 2", OneTrackSong(modeSet2 + EndOfTrack()), 1},
      {"another device", OneTrackSong(otherDevice + EndOfTrack()), 0},
      {"inside a text event", OneTrackSong(asText + EndOfTrack()), 0},
      {"a cut track", (Header(0, 1) + Track(kModeSet + EndOfTrack())).substr(0, 20), 0},
      {"no MIDI file", "RIFF" + kModeSet, 0},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string bytes = row.file;
    EXPECT_EQ(MapModeSetToGsReset(bytes), row.mapped);
    EXPECT_EQ(bytes.size(), row.file.size());
    EXPECT_EQ(bytes.find(kGsReset.substr(1)) != std::string::npos, row.mapped > 0);
  }
}

}  // namespace
}  // namespace lyran::test
