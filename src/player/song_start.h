// Starting the song at the current queue position: the existence and header tests, the
// reset signal ahead of it, the song's volume offset, and what the displays show of it.
// UI thread.
#pragma once

#include <string>

#include "player/player_context.h"

namespace lyran {

bool HasMidiHeader(const std::string& path);

class SongStarter {
 public:
  // `resetSignalDir` is where the shipped reset signal files lie (beside the executable);
  // they are taken from ProgramDir first. The volume is told of song starts and ends
  // only while AUTOVOL is 1.
  SongStarter(PlayerContext& ctx, SongVolume& volume, std::string resetSignalDir);

  // False when the song cannot start; every error of the device or the file ends here,
  // the device then holds no file, and the reason is kept for the message box.
  bool StartSongFile(const std::string& path, const std::string& autoVolume);
  // False when the configured reset signal file is there but cannot be played.
  bool StartResetSignal();
  bool StartListSong();
  bool StartArtistSong();
  bool StartEasySong();
  // False when nothing started (the reason has been shown).
  bool StartSinglePlay();

  void RestoreReferenceVolume();

 private:
  enum class Variant { List, Artist, Easy };
  bool StartQueueSong(Variant variant);
  std::string PlayListCaption(Variant variant) const;
  bool PlayFile(const std::string& path);
  bool HasPlayableHeader(const std::string& path);
  std::string UnplayableMessage() const;

  PlayerContext& ctx_;
  SongVolume& volume_;
  std::string resetSignalDir_;
  std::string failure_;  // UTF-8: why the last start failed, empty when no reason is known
};

// The file name part of a path (after the last "/").
std::string FileNamePart(const std::string& path);

}  // namespace lyran
