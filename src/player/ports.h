// What the player needs from the outside world, as small interfaces it owns: the clock,
// random numbers, timers, message boxes, modal dialogs, the song volume, and the two
// windows it writes to. platform/ and ui/ implement them, tests fake them. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/message_port.h"
#include "core/string_list.h"
#include "player/queue_display.h"

namespace lyran {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int CurrentHour() = 0;              // 0..23, local time
  virtual uint32_t TimeOfDaySeed() = 0;       // for reseeding at every Play
};

// One source of random numbers for the whole player.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Reseed(uint32_t seed) = 0;
  virtual int Below(int n) = 0;               // uniform in 0..n-1; n > 0
};

// A timer whose interval 0 never fires. Its expiry calls the handler it was built with.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

// The main window as the player sees it.
class MainView {
 public:
  virtual ~MainView() = default;
  // Display kinds: 0 normal, 1 notice (italic), 2 error (yellow); any other leaves the style.
  virtual void ShowDisplayText(const std::string& cp932Text, int kind) = 0;
  // The two texts that bypass ShowDisplayText: Stop's empty caption (style kept) and
  // the bold italic ".. Intro Play End"; neither reaches the remote bar.
  virtual void ClearDisplayCaption() = 0;
  virtual void ShowIntroPlayEnd() = 0;
  virtual void ShowModeLetter() = 0;
  virtual void SetPlayPicture(bool on) = 0;    // PlayOnImage / PlayOffImage
  virtual void SetPausePicture(bool on) = 0;   // PauseOnImage / PauseOffImage
  virtual void ShowVolumeImages(bool visible) = 0;
  virtual bool VolumeImagesVisible() const = 0;
};

// The play list window as the player sees it.
class PlayListView {
 public:
  virtual ~PlayListView() = default;
  virtual void ClearLines() = 0;
  // The window's lines become the queue's lines as they are now, one row per line in
  // queue order, each shown in `form` (queue_display.h); later changes of the queue do
  // not reach the window before the next call. The window shares the lines: it keeps
  // no copy of its own.
  virtual void ShowQueueLines(const StringList& queue, QueueLineForm form) = 0;
  virtual void SetCaption(const std::string& cp932Caption) = 0;
  virtual void SetPositionText(const std::string& text) = 0;   // SelMidiPanel
  virtual void SelectRow(int row) = 0;
  virtual void SetDocumentButtons(bool txt, bool doc) = 0;
  virtual void ShowAndRaise() = 0;
  virtual void HideWindow() = 0;
  virtual void MoveTo(int left, int top) = 0;
  virtual void SetWidthBar(int position) = 0;                  // HSizeScrollBar, 0..600
  virtual void ArmCloseTimer(int milliseconds) = 0;
  virtual void DisableCloseTimer() = 0;
};

// The volume as a song start and a song end reach it (VolumeControl).
class SongVolume {
 public:
  virtual ~SongVolume() = default;
  // The reference plus the song's offset (-5..+5).
  virtual void ApplySongVolume(const std::string& autoVolumeText) = 0;
  // Back to the reference level.
  virtual void RestoreReferenceVolume() = 0;
};

// The modal directory chooser: runs it; the result is in AppState::DirectoryChoice.
class DirectoryChooser {
 public:
  virtual ~DirectoryChooser() = default;
  virtual void ChooseDirectory() = 0;
};

// The modal artist dialog, shown after its lists were filled (see artist_lists.h).
class ArtistChooser {
 public:
  virtual ~ArtistChooser() = default;
  virtual void ShowArtistDialog() = 0;
};

}  // namespace lyran
