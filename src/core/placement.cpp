/*
 * Computes where the main and volume windows go and how the main window's pieces are laid out,
 * from sizes and settings alone. A layout starts as Deluxe and is then passed through
 * ApplyBodyDesign. Fixed placement splits FIXDPOS into a column and a row, and the volume window
 * uses the same split, so both must get the same settings and screen size to stay side by side.
 */
#include "core/placement.h"

namespace lyran {
namespace {

enum Column { kLeft = 0, kCentre = 1, kRight = 2 };
enum Row { kTop = 0, kMiddle = 1, kBottom = 2 };

// The start of a piece of `length` at `at`, moved into [start, start + room).
int Within(int at, int length, int start, int room) {
  // The far edge is corrected first and the near edge last, so the near edge wins when both fail:
  // length 400 at 50 in a room of 300 from 0 becomes -100, then 0.
  if (at + length > start + room) at = start + room - length;
  return at < start ? start : at;
}

// FIXDPOS counts down each column in turn: 5 is column 1, row 2, the bottom centre.
int ColumnOf(const Settings& s) { return s.FIXDPOS / 3; }
int RowOf(const Settings& s) { return s.FIXDPOS % 3; }

}  // namespace

BodyLayout DeluxeBodyLayout() {
  BodyLayout layout;
  // The right picture overlaps Panel1 by one pixel: 15 + 321 - 1 puts it at 335, and its 15 pixels
  // end at 350.
  layout.client = {kPanel1Size.width + 2 * kSideImageSize.width - 1, kPanel1Size.height};
  layout.panel1Left = kSideImageSize.width;
  layout.sideLLeft = 0;
  layout.sideRLeft = kSideImageSize.width + kPanel1Size.width - 1;
  return layout;
}

BodyLayout ApplyBodyDesign(BodyLayout layout, const Settings& settings) {
  if (settings.DELUXED != 0) return layout;
  // Compact: the side pictures move out of the client area, Panel1 to the left edge.
  layout.sideRLeft = layout.client.width + 100;
  layout.sideLLeft = layout.client.width + 100;
  layout.panel1Left = 0;
  layout.client = kPanel1Size;
  return layout;
}

Point PlaceMainWindowFixed(const Settings& s, Size screen, int windowWidth, int clientHeight) {
  Point p;
  switch (ColumnOf(s)) {
    case kLeft: p.x = s.ADJUSTH; break;
    // Each half is rounded down by itself: 1920 and 321 give 960 - 160 = 800, where the saved
    // placement's centring gives 799.
    case kCentre: p.x = screen.width / 2 - windowWidth / 2; break;
    default: p.x = screen.width - windowWidth - s.ADJUSTH; break;
  }
  switch (RowOf(s)) {
    case kTop: p.y = s.ADJUSTV; break;
    case kMiddle: p.y = screen.height / 2 - clientHeight / 2; break;
    default: p.y = screen.height - clientHeight - s.ADJUSTV; break;
  }
  return p;
}

Point PlaceMainWindowSaved(const Positions& pos, Size screen, Size windowSize) {
  // The bounds use the Compact size whatever the body design.
  bool fits = pos.MANHPOS >= 0 && pos.MANHPOS <= screen.width - kPanel1Size.width && pos.MANVPOS >= 0 &&
              pos.MANVPOS <= screen.height - kPanel1Size.height;
  if (fits) return {pos.MANHPOS, pos.MANVPOS};
  return {(screen.width - windowSize.width) / 2, (screen.height - windowSize.height) / 2};
}

Point KeepInside(Point at, Size window, const Area& area) {
  return {Within(at.x, window.width, area.left, area.width), Within(at.y, window.height, area.top, area.height)};
}

Point PlaceVolumeWindow(const Settings& s, Size screen, int mainWidth, int mainClientHeight, Size volume) {
  Point p;
  switch (ColumnOf(s)) {
    // Lines up the right edges of the two windows; in the right column the left edges line up
    // instead.
    case kLeft: p.x = s.ADJUSTH + mainWidth - volume.width; break;
    case kCentre: p.x = screen.width / 2 - volume.width / 2; break;
    default: p.x = screen.width - mainWidth - s.ADJUSTH; break;
  }
  switch (RowOf(s)) {
    case kTop: p.y = mainClientHeight + s.ADJUSTV + 10; break;
    case kMiddle: p.y = screen.height / 2 + mainClientHeight / 2 + 10; break;
    // The bottom row has no room below, so the volume window goes 10 pixels above the main one.
    default: p.y = screen.height - mainClientHeight - s.ADJUSTV - volume.height - 10; break;
  }
  return p;
}

}  // namespace lyran
