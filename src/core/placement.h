// Window placement arithmetic: screen and window sizes in, a position out. Pure.
#pragma once

#include "core/app_state.h"

namespace lyran {

struct Size {
  int width = 0;
  int height = 0;
};
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
struct Area {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The main window's designed pieces.
inline constexpr Size kPanel1Size{321, 75};
inline constexpr Size kSideImageSize{15, 75};

// Client size and the left edges of Panel1 and the side pictures for a body design.
struct BodyLayout {
  Size client;
  int panel1Left = 0;
  int sideLLeft = 0;
  int sideRLeft = 0;
};
// First half, before the settings are read: the Deluxe layout (350 x 75).
BodyLayout DeluxeBodyLayout();
// Second half, after the settings: the Compact change when DELUXED is 0.
BodyLayout ApplyBodyDesign(BodyLayout layout, const Settings& settings);

// Fixed placement: window width is the whole width, clientHeight the client area's.
Point PlaceMainWindowFixed(const Settings& settings, Size screen, int windowWidth, int clientHeight);
// Saved placement: MANHPOS/MANVPOS when they fit the Compact bounds, else the screen
// centre for a window of windowSize.
Point PlaceMainWindowSaved(const Positions& positions, Size screen, Size windowSize);
// Where a window of windowSize that would stand at `at` stands wholly inside the area,
// moved the least and never resized; a window larger than the area keeps its left or
// top edge on the area's, so that its title bar can still be reached.
Point KeepInside(Point at, Size windowSize, const Area& area);
// The volume window beside where fixed placement puts the main window.
Point PlaceVolumeWindow(const Settings& settings, Size screen, int mainWidth, int mainClientHeight,
                        Size volumeSize);

}  // namespace lyran
