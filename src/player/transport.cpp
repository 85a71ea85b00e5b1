#include "player/transport.h"

#include "player/artist_choice.h"
#include "player/song_selection.h"

namespace lyran {
Transport::Transport(PlayerContext& ctx, SongStarter& starter) : ctx_(ctx), starter_(starter) {}

void Transport::PlayBitBtnClick() {
  AppState& st = ctx_.st;
  DeviceMode mode = ctx_.device.Mode();
  if (mode == DeviceMode::Playing) return;
  if (mode == DeviceMode::Paused) {
    PauseBitBtnClick();
    return;
  }
  st.SongIndex = 0;
  st.ResetPlaying = false;
  ctx_.random.Reseed(ctx_.clock.TimeOfDaySeed());
  st.MainListBox.Clear();
  st.SubListBox.Clear();
  if (!StartByMode()) return;

  ctx_.main.SetPlayPicture(true);
  ctx_.main.SetPausePicture(false);
  st.PausedFlag = false;
  st.SinglePlay = false;
  const Positions& pos = st.positions;
  if (pos.VIWHPOS != kUnusablePosition && pos.VIWVPOS != kUnusablePosition) {
    ctx_.view.MoveTo(pos.VIWHPOS, pos.VIWVPOS);
    ctx_.view.SetWidthBar(pos.VIWSIZE);
  }
  if (st.settings.INTLOCK == 1) ShowPlayListWindow();
}

bool Transport::StartByMode() {
  AppState& st = ctx_.st;
  switch (st.settings.PLAYMOD) {
    case LIST0:
    case LIST1:
    case LIST2:
      BuildListQueue(ctx_, st.settings.PLAYMOD);
      return starter_.StartListSong();
    case PROG: {
      int band = CurrentBandList(ctx_);
      st.QueueList = static_cast<uint8_t>(band);
      BuildListQueue(ctx_, band);
      return starter_.StartListSong();
    }
    case ARTS:
      PrepareArtistChoice(ctx_);
      return starter_.StartArtistSong();
    default:
      ScanEasyDirectory(ctx_);
      return starter_.StartEasySong();
  }
}

void Transport::PauseBitBtnClick() {
  AppState& st = ctx_.st;
  try {
    DeviceMode mode = ctx_.device.Mode();
    if (mode == DeviceMode::Playing) {
      ctx_.main.SetPausePicture(true);
      ctx_.device.Pause();
      st.PausedFlag = true;
    } else if (mode == DeviceMode::Paused) {
      ctx_.main.SetPausePicture(false);
      ctx_.device.Play();
      ctx_.device.RequestNotice();
      st.PausedFlag = false;
    }
  } catch (const DeviceError&) {
    // A device that cannot pause or resume just stays as it is.
  }
}

void Transport::StopBitBtnClick() {
  AppState& st = ctx_.st;
  DeviceMode mode = ctx_.device.Mode();
  if (mode == DeviceMode::Playing || mode == DeviceMode::Paused) {
    starter_.RestoreReferenceVolume();
    ctx_.device.Stop();
    ctx_.device.Close();
  }
  ctx_.main.SetPlayPicture(false);
  ctx_.main.SetPausePicture(false);
  ctx_.main.ClearDisplayCaption();
  st.PausedFlag = false;
  st.SinglePlay = false;
  ctx_.introTimer.SetEnabled(false);
  ctx_.openTimer.SetEnabled(false);
  ctx_.view.HideWindow();
  ctx_.view.ClearLines();
  ctx_.view.DisableCloseTimer();
}

void Transport::BackBitBtnClick() {
  AppState& st = ctx_.st;
  if (ctx_.device.Mode() != DeviceMode::Playing || st.SongIndex <= 0) return;
  st.SongIndex = static_cast<int16_t>(st.SongIndex - 2);
  ctx_.device.Stop();
}

void Transport::NextBitBtnClick() {
  AppState& st = ctx_.st;
  if (ctx_.device.Mode() != DeviceMode::Playing || st.SongIndex >= st.MainListBox.Count() - 1) return;
  ctx_.device.Stop();
}

void Transport::MediaPlayer1Notify() {
  AppState& st = ctx_.st;
  DeviceMode mode = ctx_.device.Mode();
  // Notices that arrive after Stop closed the file or after the next song started.
  if (mode != DeviceMode::Stopped && mode != DeviceMode::Paused) return;
  if (st.PausedFlag) return;
  ctx_.device.Close();
  if (!st.SinglePlay) {
    starter_.RestoreReferenceVolume();
    AdvanceAfterNotice();
    return;
  }
  // After its reset signal the file itself plays; a file that then fails to start ends
  // single play as its end does.
  if (!st.ResetPlaying || !starter_.StartSinglePlay()) StopBitBtnClick();
}

void Transport::AdvanceAfterNotice() {
  AppState& st = ctx_.st;
  // After a reset signal the same position starts again, now for the song itself.
  if (!st.ResetPlaying) st.SongIndex = static_cast<int16_t>(st.SongIndex + 1);
  // Back or a choice made while a reset signal played can land before the queue: the
  // run then starts from its first song.
  if (st.SongIndex < 0) st.SongIndex = 0;
  bool ok;
  switch (st.settings.PLAYMOD) {
    case LIST0:
    case LIST1:
    case LIST2:
      ok = starter_.StartListSong();
      break;
    case PROG:
      if (CurrentBandList(ctx_) != st.QueueList) {
        StopBitBtnClick();
        PlayBitBtnClick();  // a fresh queue for the new band, from its first song
        return;
      }
      ok = starter_.StartListSong();
      break;
    case ARTS:
      ok = starter_.StartArtistSong();
      break;
    default:
      ok = starter_.StartEasySong();
      break;
  }
  if (!ok) StopBitBtnClick();
}

void Transport::OpenTimerTimer() {
  // Disabled first: a failing auto start is not retried (and its error box not shown
  // again) every few seconds, and a Play whose Open waits for the SoundFont with the
  // event loop running is not started again inside that wait.
  ctx_.openTimer.SetEnabled(false);
  ctx_.main.ShowDisplayText("", 0);
  if (ctx_.st.settings.ATSTART == 1 || ctx_.st.settings.ATSTART == 2) PlayBitBtnClick();
}

void Transport::IntroTimerTimer() {
  AppState& st = ctx_.st;
  if (st.SongIndex < st.MainListBox.Count() - 1) {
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
