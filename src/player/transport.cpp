#include "player/transport.h"

#include "player/artist_choice.h"
#include "player/song_selection.h"

namespace lyran {
Transport::Transport(PlayerContext& ctx, SongStarter& starter) : ctx_(ctx), starter_(starter) {}

void Transport::WaitForDevices() { devicesReady_ = false; }

void Transport::DevicesReady() {
  devicesReady_ = true;
  while (!waiting_.empty()) {
    std::function<void()> command = std::move(waiting_.front());
    waiting_.pop_front();
    command();
  }
}

bool Transport::PutAside(std::function<void()> command) {
  if (devicesReady_) return false;
  waiting_.push_back(std::move(command));
  return true;
}

bool Transport::Began(SongStart started) {
  if (started == SongStart::Failed) return false;
  run_.phase_ = started == SongStart::ResetSignal ? RunPhase::ResetSignal : RunPhase::Song;
  return true;
}

void Transport::PlayBitBtnClick() {
  if (PutAside([this] { PlayBitBtnClick(); })) return;
  AppState& st = ctx_.st;
  DeviceMode mode = ctx_.device.Mode();
  if (mode == DeviceMode::Playing) return;
  if (mode == DeviceMode::Paused) {
    PauseBitBtnClick();
    return;
  }
  // A fresh run from its first song, with no reset signal played ahead of it yet.
  run_.songIndex_ = 0;
  run_.phase_ = RunPhase::Idle;
  ctx_.random.Reseed(ctx_.clock.TimeOfDaySeed());
  st.MainListBox.Clear();
  BuildQueueByMode();
  if (!Began(StartByMode())) return;

  run_.single_ = false;
  ctx_.main.SetPlayPicture(true);
  ctx_.main.SetPausePicture(false);
  const Positions& pos = st.positions;
  if (pos.VIWHPOS != kUnusablePosition && pos.VIWVPOS != kUnusablePosition) {
    ctx_.view.MoveTo(pos.VIWHPOS, pos.VIWVPOS);
    ctx_.view.SetWidthBar(pos.VIWSIZE);
  }
  if (st.settings.INTLOCK == 1) ShowPlayListWindow();
}

void Transport::BuildQueueByMode() {
  AppState& st = ctx_.st;
  switch (st.settings.PLAYMOD) {
    case LIST0:
    case LIST1:
    case LIST2:
      BuildListQueue(ctx_, st.settings.PLAYMOD);
      break;
    case PROG: {
      int band = CurrentBandList(ctx_);
      st.QueueList = static_cast<uint8_t>(band);
      BuildListQueue(ctx_, band);
      break;
    }
    case ARTS:
      PrepareArtistChoice(ctx_);
      break;
    default:
      ScanEasyDirectory(ctx_);
      break;
  }
}

SongStart Transport::StartByMode() {
  const AppState& st = ctx_.st;
  // In cycle LES the run goes on from the queue's first song once it is past the last.
  if (st.settings.CYCMODE == LES && run_.songIndex_ >= st.MainListBox.Count()) run_.songIndex_ = 0;
  switch (st.settings.PLAYMOD) {
    case LIST0:
    case LIST1:
    case LIST2:
    case PROG:
      return starter_.StartListSong(run_);
    case ARTS:
      return starter_.StartArtistSong(run_);
    default:
      return starter_.StartEasySong(run_);
  }
}

void Transport::PauseBitBtnClick() {
  if (PutAside([this] { PauseBitBtnClick(); })) return;
  try {
    DeviceMode mode = ctx_.device.Mode();
    if (mode == DeviceMode::Playing) {
      ctx_.main.SetPausePicture(true);
      ctx_.device.Pause();
      if (run_.phase_ != RunPhase::Paused) {
        run_.halted_ = run_.phase_;
        run_.phase_ = RunPhase::Paused;
      }
    } else if (mode == DeviceMode::Paused) {
      ctx_.main.SetPausePicture(false);
      ctx_.device.Play();
      ctx_.device.RequestNotice();
      if (run_.phase_ == RunPhase::Paused) run_.phase_ = run_.halted_;
    }
  } catch (const DeviceError&) {
    // A device that cannot pause or resume just stays as it is.
  }
}

void Transport::StopBitBtnClick() {
  if (PutAside([this] { StopBitBtnClick(); })) return;
  DeviceMode mode = ctx_.device.Mode();
  if (mode == DeviceMode::Playing || mode == DeviceMode::Paused) {
    starter_.RestoreReferenceVolume();
    ctx_.device.Stop();
    ctx_.device.Close();
  }
  ctx_.main.SetPlayPicture(false);
  ctx_.main.SetPausePicture(false);
  ctx_.main.ClearDisplayCaption();
  run_.phase_ = RunPhase::Idle;
  run_.single_ = false;
  ctx_.introTimer.SetEnabled(false);
  ctx_.openTimer.SetEnabled(false);
  ctx_.view.HideWindow();
  ctx_.view.ClearLines();
  ctx_.view.DisableCloseTimer();
}

void Transport::BackBitBtnClick() {
  if (PutAside([this] { BackBitBtnClick(); })) return;
  if (ctx_.device.Mode() != DeviceMode::Playing || run_.songIndex_ <= 0) return;
  run_.songIndex_ = static_cast<int16_t>(run_.songIndex_ - 2);
  ctx_.device.Stop();
}

void Transport::NextBitBtnClick() {
  if (PutAside([this] { NextBitBtnClick(); })) return;
  if (ctx_.device.Mode() != DeviceMode::Playing || run_.songIndex_ >= ctx_.st.MainListBox.Count() - 1) return;
  ctx_.device.Stop();
}

// The position is set before the device command, so that the notice it causes finds it.
void Transport::ChooseQueueRow(int row) {
  if (PutAside([this, row] { ChooseQueueRow(row); })) return;
  run_.songIndex_ = static_cast<int16_t>(row - 1);
  ctx_.device.Stop();
}

// The notice that Stop leaves behind arrives after the new file has started and finds
// it playing, so it passes without effect; nothing has to be waited for here.
void Transport::PlayAlone(const std::string& path) {
  if (PutAside([this, path] { PlayAlone(path); })) return;
  StopBitBtnClick();
  ctx_.st.MainListBox.Clear();
  ctx_.st.MainListBox.Add(path);
  run_.songIndex_ = 0;
  if (Began(starter_.StartSinglePlay(run_))) run_.single_ = true;
}

// After the Play that it follows, also when that Play waits for the devices.
void Transport::EnableIntroTimer() {
  if (PutAside([this] { EnableIntroTimer(); })) return;
  ctx_.introTimer.SetEnabled(true);
}

void Transport::MediaPlayer1Notify() {
  DeviceMode mode = ctx_.device.Mode();
  // Notices that arrive after Stop closed the file or after the next song started.
  if (mode != DeviceMode::Stopped && mode != DeviceMode::Paused) return;
  if (run_.Paused()) return;
  ctx_.device.Close();
  if (!run_.single_) {
    starter_.RestoreReferenceVolume();
    AdvanceAfterNotice();
    return;
  }
  // After its reset signal the file itself plays; a file that then fails to start ends
  // single play as its end does.
  if (run_.phase_ != RunPhase::ResetSignal || !Began(starter_.StartSinglePlay(run_))) StopBitBtnClick();
}

void Transport::AdvanceAfterNotice() {
  // After a reset signal the same position starts again, now for the song itself.
  if (run_.phase_ != RunPhase::ResetSignal) run_.songIndex_ = static_cast<int16_t>(run_.songIndex_ + 1);
  // Back or a choice made while a reset signal played can land before the queue: the
  // run then starts from its first song.
  if (run_.songIndex_ < 0) run_.songIndex_ = 0;
  if (ctx_.st.settings.PLAYMOD == PROG && CurrentBandList(ctx_) != ctx_.st.QueueList) {
    StopBitBtnClick();
    PlayBitBtnClick();  // a fresh queue for the new band, from its first song
    return;
  }
  if (!Began(StartByMode())) StopBitBtnClick();
}

void Transport::OpenTimerTimer() {
  // Disabled first: a failing auto start is not retried (and its error box not shown
  // again) every few seconds, and a Play that waits for the devices is not put aside a
  // second time at the timer's next turn.
  ctx_.openTimer.SetEnabled(false);
  ctx_.main.ShowDisplayText("", 0);
  if (ctx_.st.settings.ATSTART == 1 || ctx_.st.settings.ATSTART == 2) PlayBitBtnClick();
}

void Transport::IntroTimerTimer() {
  if (run_.songIndex_ < ctx_.st.MainListBox.Count() - 1) {
    ctx_.introTimer.SetInterval(0);  // silent until the next song start sets it again
    NextBitBtnClick();
    return;
  }
  StopBitBtnClick();
  ctx_.main.ShowIntroPlayEnd();
}

void Transport::ShowPlayListWindow() {
  AppState& st = ctx_.st;
  ctx_.view.ShowAndRaise();
  st.ViewShown = true;
  if (st.settings.AUTOCLS == 1) ctx_.view.ArmCloseTimer(st.settings.CLSTIME * 1000);
}

void ArmAutoStart(const Settings& s, Timer& openTimer, MainView& main) {
  if ((s.ATSTART != 1 && s.ATSTART != 2) || s.PLAYMOD > PROG) return;
  openTimer.SetInterval(s.ATSTART * 3000 + 1000);
  main.ShowDisplayText(s.ATSTART == 1 ? ".. Auto Start(3sec)" : ".. Auto Start(6sec)", 1);
}

}  // namespace lyran
