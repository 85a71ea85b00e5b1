// VolumeControl: the MIDI output volume in ten levels. The reference level lives in the
// first digit of each channel of INITVOL; a song's offset and the temporary steps move
// the actual level around it. Owned by the program; called by the song start, the
// transport, the volume window and the main window's volume pictures; UI thread only.
#pragma once

#include <string>

#include "player/player_context.h"
#include "player/volume_view.h"

namespace lyran {

inline constexpr int kMaxVolumeLevel = 9;

// The first hexadecimal digit of each channel for a level 0..9 ("0123579BDF").
char LevelDigit(int level);
// The level a volume text stands for, by its first character; 3 for an unknown one.
int DecodeVolumeLevel(const std::string& volumeText);
// The digit button that opening the window presses for this volume text; -1 for none.
int DigitButtonOfVolumeText(const std::string& volumeText);
// The 32-bit device value of a level with the fine part of volumeText; throws
// std::runtime_error naming INITVOL when the fine part is not hexadecimal.
uint32_t VolumeValue(int level, const std::string& volumeText);

// Looks for the first output device whose volume can be read and keeps its number in
// VolumeDeviceId; on success the main window shows its five volume pictures. Runs
// while the main window is created, before the volume window exists.
bool FindVolumeDevice(AppState& st, VolumeDevice& volume, MainView& main);

class VolumeControl : public SongVolume {
 public:
  // Without a view the model draws nowhere until a volume window takes it.
  explicit VolumeControl(PlayerContext& ctx);
  VolumeControl(PlayerContext& ctx, VolumeView& view) : ctx_(ctx), view_(&view) {}
  // The window that shows the model; null for none.
  void SetView(VolumeView* view);

  int ReferenceVolume() const;
  void StoreReferenceLevel(int level);
  // Sets the device to level; a levelToStore of 0..9 also becomes the reference, -1
  // keeps it. False when the level is out of range or the device refused it.
  bool SetVolumeLevel(int level, int levelToStore);
  void MarkActualLevel(int level);

  // Song start: the reference plus the song's offset (-5..+5). Nothing when AUTOVOL is 0.
  void ApplySongVolume(const std::string& autoVolumeText) override;
  // Song end and stop: back to the reference. Nothing when AUTOVOL is 0.
  void RestoreReferenceVolume() override;

  // The click of reference digit button n, keeping the offset between actual and
  // reference level.
  void ChooseReferenceLevel(int n);
  // The click of set-and-close button n (the one under digit n).
  void ChooseReferenceAndClose(int n);
  void TemporaryDown();
  void TemporaryUp();
  void ReferenceLevelDown();
  void ReferenceLevelUp();

  // The main window's volume picture: shows the window with the reference pressed.
  void OpenVolumeDialog();

 private:
  PlayerContext& ctx_;
  VolumeView* view_;
};

}  // namespace lyran
