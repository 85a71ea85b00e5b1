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
  EXPECT_GE(compact.sideLLeft, compact.client.width);
  EXPECT_GE(compact.sideRLeft, compact.client.width);
}

}  // namespace
}  // namespace lyran
