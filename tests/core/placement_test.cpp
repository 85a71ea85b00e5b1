/*
 * Checks the arithmetic that puts the windows on a screen, in pixels and without opening a window.
 * The main window is placed from FIXDPOS and the two edge distances, and the volume window is
 * lined up with the place those same settings give. KeepInside works apart from the settings, on a
 * plain position, size and area. The body designs supply the widths of 350 and 321 that the fixed
 * placement is tried with.
 */
#include "core/placement.h"

#include <gtest/gtest.h>

namespace lyran {
namespace {

constexpr Size k640x480{640, 480};

Settings Fixed(uint8_t pos, uint8_t h, uint8_t v) {
  Settings s;
  s.FIXDPOS = pos;
  s.ADJUSTH = h;
  s.ADJUSTV = v;
  return s;
}

// FIXDPOS runs down the columns: pos / 3 is the column and pos % 3 the row. In the right column x
// is 640 - 321 - 10 = 309. In the middle one screen and bar are halved separately, 320 - 160 =
// 160, where (640 - 321) / 2 would give 159.
TEST(Placement, FixedPositionsOnA640x480Screen) {
  struct Case {
    uint8_t pos;
    Point expected;
  } cases[] = {
      {0, {10, 20}}, {1, {10, 203}}, {2, {10, 385}}, {3, {160, 20}}, {4, {160, 203}},
      {5, {160, 385}}, {6, {309, 20}}, {7, {309, 203}}, {8, {309, 385}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceMainWindowFixed(Fixed(c.pos, 10, 20), k640x480, 321, 75), c.expected) << int(c.pos);
  }
  EXPECT_EQ(PlaceMainWindowFixed(Fixed(4, 10, 20), k640x480, 350, 75), (Point{145, 203}));
}

TEST(Placement, VolumeWindowLinesUpWithTheFixedMainWindow) {
  const Size vol{276, 112};
  // Right bottom: left edges in line, bottom 10 px above the bar's top.
  Point p = PlaceVolumeWindow(Fixed(8, 10, 20), k640x480, 321, 75, vol);
  EXPECT_EQ(p.x, 309);
  EXPECT_EQ(p.y + vol.height, 385 - 10);
  // Left top: right edges in line, 10 px below the bar.
  p = PlaceVolumeWindow(Fixed(0, 10, 20), k640x480, 321, 75, vol);
  EXPECT_EQ(p.x + vol.width, 10 + 321);
  EXPECT_EQ(p.y, 20 + 75 + 10);
  // Centre middle ignores the distances.
  EXPECT_EQ(PlaceVolumeWindow(Fixed(4, 10, 20), k640x480, 321, 75, vol), (Point{320 - 138, 240 + 37 + 10}));
}

// The near edge has the last word. Past the right edge x becomes 800 - 314 = 486, but for a window
// 914 wide that limit is -114, so the area's left edge 0 wins. The area's own offset counts too:
// on the second screen the limit is 1600 + 1280 - 314 = 2566.
TEST(Placement, KeepInsideMovesAWindowWhollyOntoTheAreaWithoutResizing) {
  const Area screen{0, 0, 800, 600};
  const Area secondScreen{1600, 0, 1280, 1024};
  const Area belowAPanel{0, 30, 800, 570};
  struct Case {
    const char* name;
    Point at;
    Size window;
    Area area;
    Point expected;
  } cases[] = {
      {"inside stays", {100, 80}, {314, 311}, screen, {100, 80}},
      {"touching the right edge stays", {486, 289}, {314, 311}, screen, {486, 289}},
      {"past the right edge", {900, 80}, {314, 311}, screen, {486, 80}},
      {"one pixel past the bottom", {100, 290}, {314, 311}, screen, {100, 289}},
      {"past the left and top edges", {-200, -5}, {314, 311}, screen, {0, 0}},
      {"far off both ways", {30000, 30000}, {628, 311}, screen, {172, 289}},
      {"under a top panel", {100, 10}, {314, 311}, belowAPanel, {100, 30}},
      {"on a second screen", {2800, 100}, {314, 311}, secondScreen, {2566, 100}},
      {"left of a second screen", {1500, 100}, {314, 311}, secondScreen, {1600, 100}},
      {"wider than the area keeps its left edge on it", {50, 80}, {914, 311}, screen, {0, 80}},
      {"taller than the area keeps its top edge on it", {10, 200}, {314, 700}, belowAPanel, {10, 30}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeepInside(c.at, c.window, c.area), c.expected) << c.name;
}

TEST(Placement, BodyDesigns) {
  BodyLayout deluxe = DeluxeBodyLayout();
  EXPECT_EQ(deluxe.client.width, 350);
  EXPECT_EQ(deluxe.client.height, 75);
  EXPECT_EQ(deluxe.panel1Left, 15);
  EXPECT_EQ(deluxe.sideRLeft, 335);
  Settings s;
  s.DELUXED = 1;
  EXPECT_EQ(ApplyBodyDesign(deluxe, s).client.width, 350);
  s.DELUXED = 0;
  BodyLayout compact = ApplyBodyDesign(deluxe, s);
  EXPECT_EQ(compact.client.width, 321);
  EXPECT_EQ(compact.panel1Left, 0);
  // The compact bar shows no side pieces: a left edge at or beyond the client width puts them
  // outside the client area.
  EXPECT_GE(compact.sideLLeft, compact.client.width);
  EXPECT_GE(compact.sideRLeft, compact.client.width);
}

}  // namespace
}  // namespace lyran
