// Starting the song at the current queue position: the existence and header tests, the
// reset signal ahead of it, the song's volume offset, and what the displays show of it.
// UI thread.
#pragma once

#include <string>

#include "player/player_context.h"
#include "player/run_state.h"

namespace lyran {

bool HasMidiHeader(const std::string& path);

// What a song start began: nothing (the reason has been shown), the reset signal ahead
// of the song, or the song itself.
enum class SongStart : uint8_t { Failed, ResetSignal, Song };

class SongStarter {
 public:
  // `resetSignalDir` is where the shipped reset signal files lie (beside the executable);
  // they are taken from ProgramDir first. The volume is told of song starts and ends
  // only while AUTOVOL is 1.
  SongStarter(PlayerContext& ctx, SongVolume& volume, std::string resetSignalDir);

  // Each starts the song at run.SongIndex() of the PlayQueue: its reset signal first,
  // unless that reset signal is what has just played (run.ResetSignalPlaying()). The run
  // is the transport's, which calls these and takes in what they began.
  SongStart StartListSong(const RunState& run);
  SongStart StartArtistSong(const RunState& run);
  SongStart StartEasySong(const RunState& run);
  // The one file of single play, the PlayQueue's line at the position.
  SongStart StartSinglePlay(const RunState& run);

  void RestoreReferenceVolume();

 private:
  enum class Variant { List, Artist, Easy };
  SongStart StartQueueSong(Variant variant, const RunState& run);
  // Failed when the song cannot start; every error of the device or the file ends here,
  // the device then holds no file, and the reason is kept for the message box.
  SongStart StartSongFile(const std::string& path, const std::string& autoVolume, const RunState& run);
  // Failed when the configured reset signal file is there but cannot be played; Song
  // when there is none, so that the song itself starts.
  SongStart StartResetSignal(const RunState& run);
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
