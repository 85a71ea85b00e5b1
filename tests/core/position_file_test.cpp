#include "core/position_file.h"

#include <gtest/gtest.h>

#include "core/placement.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using test::TempDir;

constexpr Size k640x480{640, 480};

// Where the Compact bar goes on a 640 x 480 screen after reading `pos` (nullptr: no file).
Point PlacedAt(const char* pos, uint8_t posctrl = 0) {
  TempDir home;
  AppState st;
  st.ProgramDir = home.dir();
  st.settings.POSCTRL = posctrl;
  if (pos) home.write("LYRAN95.POS", pos);
  if (ReadPositionFile(st)) return PlaceMainWindowSaved(st.positions, k640x480, kPanel1Size);
  return PlaceMainWindowFixed(st.settings, k640x480, kPanel1Size.width, kPanel1Size.height);
}

TEST(ReadPositionFile, ChoosesSavedFixedOrCentredPlacement) {
  struct Case {
    const char* pos;
    uint8_t posctrl;
    Point expected;
  } cases[] = {
      {nullptr, 0, {160, 203}},                                  // no file: fixed, FIXDPOS 4
      {"MANHPOS=100\r\nMANVPOS=50\r\n", 0, {100, 50}},
      {"MANHPOS=100\r\nMANVPOS=50\r\n", 1, {160, 203}},          // POSCTRL 1 ignores the file
      {"MANHPOS=319\r\nMANVPOS=0\r\n", 0, {319, 0}},
      {"MANHPOS=320\r\nMANVPOS=0\r\n", 0, {159, 202}},           // off the screen: centred
      {"MANHPOS=0\r\nMANVPOS=405\r\n", 0, {0, 405}},
      {"MANHPOS=0\r\nMANVPOS=406\r\n", 0, {159, 202}},
      {"MANHPOS=abc\r\nMANVPOS=50\r\n", 0, {160, 203}},          // unparsable: fixed
      {"MANVPOS=10\r\n", 0, {0, 10}},                            // missing key keeps 0
      {"MANHPOS=70000\r\nMANVPOS=10\r\n", 0, {160, 203}},        // beyond 16 bits: unusable
      {"MANHPOS=5\r\nMANHPOS=7\r\nMANVPOS=1", 0, {7, 1}},        // last line wins
      {"", 0, {0, 0}},
      {"\x01\x02\xff binary", 0, {0, 0}},
  };
  for (const auto& c : cases) {
    Point p = PlacedAt(c.pos, c.posctrl);
    EXPECT_EQ(p, c.expected) << (c.pos ? c.pos : "(no file)") << " -> " << p.x << "," << p.y;
  }
}

// A position takes the settings file's numbers, then must fit 16 bits: -1 written as
// 32-bit hexadecimal is a place just off the screen's left edge.
TEST(ParsePositionFile, TakesTheSettingsNumbersWithinSixteenBits) {
  const std::pair<const char*, int16_t> rows[] = {
      {"MANHPOS=$FFFFFFFF", -1}, {"MANHPOS=$FFFF8000", -32768}, {"MANHPOS=-32768", -32768},
      {"MANHPOS=32767", 32767}, {"MANHPOS=$7FFF", 32767}, {"MANHPOS=$FFFF", kUnusablePosition},
      {"MANHPOS=32768", kUnusablePosition}, {"MANHPOS=-32769", kUnusablePosition},
      {"MANHPOS= -12", -12}, {"MANHPOS=12 ", kUnusablePosition}, {"MANHPOS=", kUnusablePosition},
  };
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(ParsePositionFile(text, Positions{}).MANHPOS, expected) << text;
}

TEST(ReadPositionFile, ReadsTheWindowPositionsWithTheirFallbacks) {
  TempDir home;
  AppState st;
  st.ProgramDir = home.dir();
  home.write("LYRAN95.POS", "MANHPOS=1\r\nMANVPOS=2\r\nVIWHPOS=x\r\nVIWVPOS=-4\r\nVIWSIZE=zz\r\n");
  ReadPositionFile(st);
  EXPECT_EQ(st.positions.VIWHPOS, kUnusablePosition);
  EXPECT_EQ(st.positions.VIWVPOS, -4);
  EXPECT_EQ(st.positions.VIWSIZE, 0);
}

TEST(WritePositionFile, WritesFiveLinesThatReadBack) {
  TempDir home;
  AppState st;
  st.ProgramDir = home.dir();
  st.positions = {100, 50, -20, 7, 600};
  WritePositionFile(st);
  EXPECT_EQ(home.read("LYRAN95.POS"), "MANHPOS=100\r\nMANVPOS=50\r\nVIWHPOS=-20\r\nVIWVPOS=7\r\nVIWSIZE=600\r\n");
  AppState back;
  back.ProgramDir = home.dir();
  EXPECT_TRUE(ReadPositionFile(back));
  EXPECT_EQ(back.positions.VIWSIZE, 600);
  EXPECT_EQ(back.positions.VIWHPOS, -20);

  st.ProgramDir = "/nonexistent/dir/";
  EXPECT_THROW(WritePositionFile(st), std::runtime_error);
}

}  // namespace
}  // namespace lyran
