// What the desktop's player controls act on: the bar's own buttons and the volume
// window's temporary steps, clicked as the user clicks them, so that every command runs
// the handler the button runs. UI thread.
#pragma once

#include <functional>

class QAbstractButton;

namespace lyran {

struct MprisControls {
  QAbstractButton* play = nullptr;        // PlayBitBtn
  QAbstractButton* pause = nullptr;       // PauseBitBtn
  QAbstractButton* stop = nullptr;        // StopBitBtn
  QAbstractButton* back = nullptr;        // BackBitBtn
  QAbstractButton* next = nullptr;        // NextBitBtn
  QAbstractButton* power = nullptr;       // PowBitBtn
  // Click VolDownSpeedButton and VolUpSpeedButton of the volume window, which is made
  // at its first use.
  std::function<void()> volumeDown;
  std::function<void()> volumeUp;
};

}  // namespace lyran
