// The transport: Play, Pause, Stop, Back and Next, the completion notice that moves on
// through the queue, the auto start and the intro play. The windows' buttons call these
// handlers, so a click in code behaves exactly like the user's. UI thread.
#pragma once

#include "player/player_context.h"
#include "player/song_start.h"

namespace lyran {

// The automatic start arranged while the main window is created: OpenTimer (created
// enabled with interval 0) gets its interval and the display says when play starts.
void ArmAutoStart(const Settings& settings, Timer& openTimer, MainView& main);

class Transport {
 public:
  Transport(PlayerContext& ctx, SongStarter& starter);

  void PlayBitBtnClick();
  void PauseBitBtnClick();
  void StopBitBtnClick();
  void BackBitBtnClick();
  void NextBitBtnClick();
  void MediaPlayer1Notify();
  void OpenTimerTimer();
  void IntroTimerTimer();
  void ShowPlayListWindow();

 private:
  bool StartByMode();
  void AdvanceAfterNotice();

  PlayerContext& ctx_;
  SongStarter& starter_;
};

}  // namespace lyran
