// The transport: Play, Pause, Stop, Back and Next, the completion notice that moves on
// through the queue, the auto start and the intro play, the play list window's choice
// and single play. The windows' buttons call these handlers, so a click in code behaves
// exactly like the user's. It owns the run's state (run_state.h): only its operations
// change it, everyone else reads Run(). UI thread.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "player/player_context.h"
#include "player/run_state.h"
#include "player/song_start.h"

namespace lyran {

// The automatic start arranged while the main window is created: OpenTimer (created
// enabled with interval 0) gets its interval and the display says when play starts.
void ArmAutoStart(const Settings& settings, Timer& openTimer, MainView& main);

class Transport {
 public:
  Transport(PlayerContext& ctx, SongStarter& starter);

  const RunState& Run() const { return run_; }

  void PlayBitBtnClick();
  void PauseBitBtnClick();
  void StopBitBtnClick();
  void BackBitBtnClick();
  void NextBitBtnClick();
  void MediaPlayer1Notify();
  void OpenTimerTimer();
  void IntroTimerTimer();
  void ShowPlayListWindow();
  // The play list window's choice of a queue row: the current play stops and its notice
  // starts that row. Throws the device's error when no file is open.
  void ChooseQueueRow(int row);
  // Single play: the run stops, and the file, as the queue's only line, plays alone.
  void PlayAlone(const std::string& path);
  // The intro play's timer, which the intro monitor enables after its Stop and Play.
  void EnableIntroTimer();

  // The devices are still being made: from now until DevicesReady() the commands above
  // that drive the device or follow one (Play, Pause, Stop, Back, Next, the choice,
  // single play and the intro timer after its Play) wait in their order instead of
  // running.
  void WaitForDevices();
  // The devices are ready: the commands that waited are carried out now, in their order,
  // and later ones at once. A command that throws ends this call; the ones behind it
  // still wait, for the next call.
  void DevicesReady();
  bool HasWaitingCommands() const { return !waiting_.empty(); }

 private:
  // True when the command has been put aside until the devices are ready.
  bool PutAside(std::function<void()> command);
  // The song at the position, by the play mode: the one dispatch of Play and the notice.
  SongStart StartByMode();
  void BuildQueueByMode();
  void AdvanceAfterNotice();
  // What a start began becomes the run's phase; false when nothing started.
  bool Began(SongStart started);

  PlayerContext& ctx_;
  SongStarter& starter_;
  RunState run_;
  bool devicesReady_ = true;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace lyran
