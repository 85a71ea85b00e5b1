// VolumeView: the volume window as the level model sees it: the down state of the ten
// reference digit buttons and of the ten set-and-close buttons, the digit drawn in the
// actual level's colour, and showing, placing and closing the window. UI thread only.
#pragma once

namespace lyran {

class VolumeView {
 public:
  virtual ~VolumeView() = default;
  // Digit button n (0..9) down or up; pressing one down releases the others of its
  // group, releasing one leaves the others as they are. Never runs a click handler.
  virtual void SetDigitDown(int n, bool down) = 0;
  // All ten set-and-close buttons up.
  virtual void SetAllSetAndCloseUp() = 0;
  // Digit n's caption in the actual level's colour and all others black; -1 marks none.
  virtual void MarkDigit(int n) = 0;
  // Beside the main window, by the fixed placement rule.
  virtual void PlaceBesideMainWindow() = 0;
  // Shown modeless and brought to the front.
  virtual void ShowAndRaise() = 0;
  // Hidden (the window lives on).
  virtual void CloseWindow() = 0;
};

}  // namespace lyran
