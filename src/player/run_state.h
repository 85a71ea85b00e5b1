// The run's state: what the transport plays and where it stands in the PlayQueue. The
// transport holds the one instance and changes it in its own operations only; the song
// start, the windows, the desktop's service and conversion read it through the const
// reference that Transport::Run() gives. UI thread.
#pragma once

#include <cstdint>

namespace lyran {

enum class RunPhase : uint8_t {
  Idle,         // nothing of a run plays: before the first Play, after Stop, at a run's end
  ResetSignal,  // the reset signal ahead of the song at the position plays
  Song,         // the song at the position plays
  Paused,       // halted by Pause: notices are ignored until a resume, Play or Stop
};

class RunState {
 public:
  RunState() = default;
  RunState(const RunState&) = default;
  RunState& operator=(const RunState&) = delete;

  RunPhase Phase() const { return phase_; }
  // What plays, or what Pause halted.
  RunPhase Playing() const { return phase_ == RunPhase::Paused ? halted_ : phase_; }
  bool ResetSignalPlaying() const { return Playing() == RunPhase::ResetSignal; }
  bool Paused() const { return phase_ == RunPhase::Paused; }
  // The run is single play: one file, whose end ends the run instead of moving on.
  bool SinglePlay() const { return single_; }
  // The 0-based position of the current song in the PlayQueue. Back and a choice in the
  // play list window put it one before their target, and the notice adds the one.
  int SongIndex() const { return songIndex_; }

 private:
  friend class Transport;

  RunPhase phase_ = RunPhase::Idle;
  RunPhase halted_ = RunPhase::Idle;  // what plays again at the resume, while Paused
  bool single_ = false;
  int16_t songIndex_ = 0;
};

}  // namespace lyran
