/*
 * Tests how a volume level from 0 to 9 maps to the 32-bit device value and back, and how
 * VolumeControl keeps the device, the stored INITVOL text and the window's buttons in step. The
 * leading digit of INITVOL carries the reference level, while ActualVolume holds the level in
 * force, so their difference is the offset of the current song. The fixture tests start from fresh
 * fakes, run one or more operations and read back device, settings and view. Tests that set no
 * INITVOL rely on the fake world's "BFFFBFFF", which is reference level 7.
 */
#include "player/volume_control.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "support/fakes.h"

namespace lyran {
namespace {

// The volume window's buttons as the level model leaves them.
class FakeVolumeView : public VolumeView {
 public:
  // Pressing one digit releases the others, like a group of radio buttons, while releasing touches
  // that digit alone. Without the fill, Down() could report a lower digit left over from an
  // earlier choice.
  void SetDigitDown(int n, bool on) override {
    if (on) down.fill(false);
    down[n] = on;
  }
  void SetAllSetAndCloseUp() override { setAndCloseUp = true; }
  void MarkDigit(int n) override { marked = n; }
  void PlaceBesideMainWindow() override { placed = true; }
  void ShowAndRaise() override { shown = true; }
  void CloseWindow() override { shown = false; }
  int Down() const {
    for (int i = 0; i < 10; ++i)
      if (down[i]) return i;
    return -1;
  }
  std::array<bool, 10> down{};
  bool setAndCloseUp = false, placed = false, shown = false;
  // Starts at a value that stands for no digit, so a test can tell that MarkDigit was not called.
  int marked = -2;
};

class VolumeControlTest : public ::testing::Test {
 protected:
  // Switched on here because song offsets and the return to the reference leave the device alone
  // while AUTOVOL is 0.
  VolumeControlTest() { w.st.settings.AUTOVOL = 1; }
  uint32_t Device() const { return w.volume.current; }
  test::FakeWorld w;
  FakeVolumeView view;
  // Declared last: members are built in declaration order, and this one needs w.ctx and view to
  // exist.
  VolumeControl vc{w.ctx, view};
};

TEST(VolumeLevelTest, DecodesByFirstCharacter) {
  // Digits 0 to 3 have a level each and 4 to F share one in pairs, which makes ten levels out of
  // sixteen digits. Any other first character, a lower-case letter or a blank included, falls back
  // to level 3, as does an empty text.
  const std::pair<const char*, int> cases[] = {
      {"0FFF0FFF", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 4}, {"6", 5}, {"7", 5},
      {"8", 6},        {"9", 6}, {"A", 7}, {"B", 7}, {"C", 8}, {"D", 8}, {"E", 9}, {"F", 9},
      {"bFFFBFFF", 3}, {"", 3},  {"G", 3}, {" 9", 3}};
  for (auto [text, level] : cases) EXPECT_EQ(DecodeVolumeLevel(text), level) << text;
  // The button lookup has no fallback: a text that DecodeVolumeLevel reads as 3 for want of a
  // valid digit gives -1 here.
  EXPECT_EQ(DigitButtonOfVolumeText("bFFF"), -1);
  EXPECT_EQ(DigitButtonOfVolumeText(""), -1);
  EXPECT_EQ(DigitButtonOfVolumeText("E000"), 9);
}

TEST(VolumeLevelTest, ValueKeepsTheFinePartOfEachChannel) {
  // The first digit of each four-digit half is replaced by the level's own digit and the other
  // three stay. Level 4 writes 5, the higher digit of its pair, and level 9 writes F, so B123B456
  // turns into F123F456.
  EXPECT_EQ(VolumeValue(0, "BFFFBFFF"), 0x0FFF0FFFu);
  EXPECT_EQ(VolumeValue(4, "BFFFBFFF"), 0x5FFF5FFFu);
  EXPECT_EQ(VolumeValue(9, "B123B456"), 0xF123F456u);
  EXPECT_EQ(VolumeValue(6, "4a004a00"), 0x9A009A00u);
  EXPECT_EQ(VolumeValue(7, "B1"), 0xB1Bu);          // a short text gives what it has
  EXPECT_EQ(VolumeValue(7, ""), 0xBBu);
  EXPECT_EQ(VolumeValue(7, "BFFFBFFF-tail"), 0xBFFFBFFFu);
}

TEST(VolumeLevelTest, NonHexadecimalFinePartNamesInitvol) {
  try {
    // Level 5 writes a 7 into both halves, so the error quotes the composed $7FZF7FFF besides
    // naming the setting.
    VolumeValue(5, "BFZFBFFF");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("INITVOL"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("$7FZF7FFF"), std::string::npos) << e.what();
  }
  // A NUL byte shows as "\0" rather than ending the text there.
  try {
    VolumeValue(5, std::string("BF\0FBFFF", 8));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "'$7F\\0F7FFF' は整数ではありません (INITVOL=BF\\0FBFFF)");
  }
}

TEST_F(VolumeControlTest, SongOffsetAndBackToTheReference) {
  // Reference 7 minus 2 is level 5, whose digit is 7. INITVOL must not follow the song, because
  // the way back to level 7 is worked out from it.
  vc.ApplySongVolume("-2");
  EXPECT_EQ(Device(), 0x7FFF7FFFu);
  EXPECT_EQ(w.st.ActualVolume, 5);
  EXPECT_EQ(view.marked, 5);
  EXPECT_EQ(w.st.settings.INITVOL, "BFFFBFFF");
  vc.RestoreReferenceVolume();
  EXPECT_EQ(Device(), 0xBFFFBFFFu);
  EXPECT_EQ(w.st.ActualVolume, 7);
}

TEST_F(VolumeControlTest, SongOffsetsAtTheEdges) {
  struct Case {
    const char* initvol;
    const char* offset;
    uint32_t device;   // 0: the device was not touched
  };
  // The sum is held within 0 to 9: 8 + 3 ends at 9 and 1 - 5 at 0. Text that is no number counts
  // as offset 0, whereas a number beyond 5 in either direction sends nothing.
  const Case cases[] = {{"DFFFDFFF", "+3", 0xFFFFFFFF}, {"DFFFDFFF", "+5", 0xFFFFFFFF},
                        {"1FFF1FFF", "-5", 0x0FFF0FFF}, {"BFFFBFFF", "abc", 0xBFFFBFFF},
                        {"BFFFBFFF", "", 0xBFFFBFFF},   {"BFFFBFFF", "+6", 0},
                        {"BFFFBFFF", "-6", 0},          {"BFFFBFFF", "+7", 0}};
  for (const Case& c : cases) {
    w.st.settings.INITVOL = c.initvol;
    // Zero works as the "untouched" marker because even level 0 sends 0FFF0FFF with these texts.
    w.volume.current = 0;
    w.volume.sets.clear();
    vc.ApplySongVolume(c.offset);
    EXPECT_EQ(Device(), c.device) << c.initvol << " " << c.offset;
    EXPECT_EQ(w.volume.sets.size(), c.device ? 1u : 0u) << c.initvol << " " << c.offset;
  }
}

TEST_F(VolumeControlTest, AutoVolumeOffTouchesNoDevice) {
  w.st.settings.AUTOVOL = 0;
  vc.ApplySongVolume("+2");
  vc.RestoreReferenceVolume();
  EXPECT_TRUE(w.volume.sets.empty());
}

TEST_F(VolumeControlTest, ChoosingAReferenceKeepsTheOffset) {
  w.st.settings.INITVOL = "4A004A00";
  w.st.ActualVolume = 4;
  vc.ChooseReferenceLevel(6);
  EXPECT_EQ(w.st.settings.INITVOL, "9A009A00");
  EXPECT_EQ(Device(), 0x9A009A00u);
  EXPECT_EQ(view.Down(), 6);

  // A song two above reference 5, then reference 3: the device goes to level 5.
  w.st.settings.INITVOL = "7FFF7FFF";
  vc.ApplySongVolume("+2");
  vc.ChooseReferenceLevel(3);
  EXPECT_EQ(w.st.settings.INITVOL, "3FFF3FFF");
  EXPECT_EQ(Device(), 0x7FFF7FFFu);
  EXPECT_EQ(view.marked, 5);
}

TEST_F(VolumeControlTest, FailingDeviceLeavesDigitUpAndReferenceUnchanged) {
  // The digit is pressed first, as a click would leave it, so that its release after the failure
  // can be seen.
  view.SetDigitDown(7, true);
  w.volume.failSet = true;
  vc.ChooseReferenceLevel(7);
  EXPECT_FALSE(view.down[7]);
  EXPECT_EQ(w.st.settings.INITVOL, "BFFFBFFF");
  EXPECT_EQ(w.st.ActualVolume, 0);
  EXPECT_EQ(view.marked, -2);   // colours never redrawn
}

TEST_F(VolumeControlTest, BadInitvolEndsTheChoiceBeforeTheDevice) {
  // The first character is valid, so the reference still decodes as 7. The x is met when the whole
  // value is converted, which has to happen before the device is set or INITVOL is stored.
  w.st.settings.INITVOL = "BFFFBxFF";
  EXPECT_THROW(vc.ChooseReferenceLevel(5), std::runtime_error);
  EXPECT_TRUE(w.volume.sets.empty());
  EXPECT_EQ(w.st.settings.INITVOL, "BFFFBxFF");
}

TEST_F(VolumeControlTest, LowerCaseInitvolReadsAsThreeAndPressesNoDigit) {
  w.st.settings.INITVOL = "bFFFBFFF";
  EXPECT_EQ(vc.ReferenceVolume(), 3);
  vc.OpenVolumeDialog();
  EXPECT_EQ(view.Down(), -1);
  EXPECT_TRUE(view.setAndCloseUp);
  EXPECT_EQ(view.marked, 0);   // nothing set yet: actual level 0
  EXPECT_TRUE(view.placed);
  EXPECT_TRUE(view.shown);
}

TEST_F(VolumeControlTest, OpeningPressesTheReferenceDigit) {
  w.st.settings.INITVOL = "6FFF6FFF";
  w.st.ActualVolume = 9;
  // The two levels are shown separately: digit 6 decodes to reference 5, whose button goes down,
  // while the mark goes to the actual level 9.
  vc.OpenVolumeDialog();
  EXPECT_EQ(view.Down(), 5);
  EXPECT_EQ(view.marked, 9);
  EXPECT_TRUE(w.volume.sets.empty());
}

TEST_F(VolumeControlTest, TemporaryStepsKeepTheReference) {
  w.st.ActualVolume = 7;
  vc.TemporaryDown();
  EXPECT_EQ(Device(), 0x9FFF9FFFu);
  vc.TemporaryUp();
  vc.TemporaryUp();
  EXPECT_EQ(Device(), 0xDFFFDFFFu);
  EXPECT_EQ(w.st.settings.INITVOL, "BFFFBFFF");

  w.volume.sets.clear();
  w.st.ActualVolume = 9;
  vc.TemporaryUp();
  w.st.ActualVolume = 0;
  vc.TemporaryDown();
  EXPECT_TRUE(w.volume.sets.empty());
}

TEST_F(VolumeControlTest, ReferenceStepsMoveActualByTheSameStep) {
  w.st.ActualVolume = 8;   // one above reference 7
  // Reference and actual level go from 7 and 8 to 8 and 9, then down twice to 6 and 7, so the
  // offset of one holds throughout.
  vc.ReferenceLevelUp();
  EXPECT_EQ(w.st.settings.INITVOL, "DFFFDFFF");
  EXPECT_EQ(w.st.ActualVolume, 9);
  vc.ReferenceLevelDown();
  vc.ReferenceLevelDown();
  EXPECT_EQ(w.st.settings.INITVOL, "9FFF9FFF");
  EXPECT_EQ(w.st.ActualVolume, 7);
}

TEST_F(VolumeControlTest, ReferenceUpAtNineFiresNineAgain) {
  w.st.settings.INITVOL = "FFFFFFFF";
  w.st.ActualVolume = 9;
  // TemporaryUp sends nothing at level 9, but a reference step at its limit chooses the same level
  // again, with one device call and the digit pressed.
  vc.ReferenceLevelUp();
  ASSERT_EQ(w.volume.sets.size(), 1u);
  EXPECT_EQ(Device(), 0xFFFFFFFFu);
  EXPECT_EQ(view.Down(), 9);
  EXPECT_EQ(w.st.settings.INITVOL, "FFFFFFFF");

  w.st.settings.INITVOL = "0FFF0FFF";
  w.st.ActualVolume = 0;
  vc.ReferenceLevelDown();
  EXPECT_EQ(view.Down(), 0);
  EXPECT_EQ(Device(), 0x0FFF0FFFu);
}

TEST_F(VolumeControlTest, SetAndCloseChoosesThenCloses) {
  view.shown = true;
  vc.ChooseReferenceAndClose(2);
  EXPECT_EQ(w.st.settings.INITVOL, "2FFF2FFF");
  EXPECT_FALSE(view.shown);
}

TEST_F(VolumeControlTest, FindsTheFirstReadableDevice) {
  struct Case {
    int devices, readable;
    bool found;
    int id;
  };
  // Ids are tried from 0 upwards. Three devices with none readable leave the id at 3, one past the
  // last, and no devices at all leave the earlier 9 in place.
  const Case cases[] = {{1, 0, true, 0}, {3, 2, true, 2}, {3, 5, false, 3}, {0, 0, false, 9}};
  for (const Case& c : cases) {
    test::FakeWorld world;
    FakeVolumeView v;
    VolumeControl control(world.ctx, v);
    world.volume.devices = c.devices;
    world.volume.readableId = c.readable;
    world.st.VolumeDeviceId = 9;
    EXPECT_EQ(FindVolumeDevice(world.st, world.volume, world.main), c.found) << c.devices << "/" << c.readable;
    EXPECT_EQ(world.st.VolumeDeviceId, c.id) << c.devices << "/" << c.readable;
    EXPECT_EQ(world.main.volumeImages, c.found);
    EXPECT_TRUE(world.volume.sets.empty());
    if (c.found) {
      control.SetVolumeLevel(5, -1);
      EXPECT_EQ(world.volume.sets.at(0).first, static_cast<unsigned>(c.id));
    }
  }
}

TEST_F(VolumeControlTest, LevelsOutsideTheRangeAreRefused) {
  EXPECT_FALSE(vc.SetVolumeLevel(10, -1));
  EXPECT_FALSE(vc.SetVolumeLevel(-1, -1));
  vc.StoreReferenceLevel(12);
  EXPECT_EQ(w.st.settings.INITVOL, "BFFFBFFF");
  EXPECT_TRUE(w.volume.sets.empty());
}

}  // namespace
}  // namespace lyran
