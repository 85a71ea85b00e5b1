/*
 * Ties the windows together by turning one window's signal into a click on another's button, a
 * direct call, or a value sent through the shared broadcasts. A transport request from the remote
 * bar or the desktop thus takes the same path as a press on the bar itself. Settings that several
 * windows share go through WindowBroadcasts: the main window and the setup dialog send, and a
 * window joins in its connect function, taking the last value at once. Handlers keep references to
 * the windows and broadcasts they were given, so those must outlive the connections.
 */
#include "app/connections.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "desktop/mpris_service.h"
#include "player/volume_control.h"
#include "ui/arts_dlg.h"
#include "ui/bad_dlg.h"
#include "ui/control_events.h"
#include "ui/picture_box.h"
#include "ui/remote_dlg.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_mode_panel.h"
#include "ui/view_dlg.h"
#include "ui/vol_dlg.h"

namespace lyran {
namespace {

template <typename Window>
void JoinHints(Window& window, WindowBroadcasts& shared) {
  // The receiver holds a plain reference to the window. That holds up because Join also keeps a
  // QPointer to it, and Send drops receivers whose window has gone.
  shared.otherHints.Join(&window, [&window](bool shown) { window.SetHintsShown(shown); });
}

template <typename Window>
void JoinListFont(Window& window, WindowBroadcasts& shared) {
  // A broadcast without values still remembers that it was sent: a window joining after the first
  // Send applies the font at once, one joining earlier waits for that Send.
  shared.listFont.Join(&window, [&window] { window.ApplyListFont(); });
}

}  // namespace

void FollowMainWindow(TMainForm& main, WindowBroadcasts& shared) {
  // The signal tells only of later changes, so the present text is sent once here. A remote bar
  // made before any change then still gets a caption when it joins.
  shared.remoteCaption.Send(main.DispPanel->text());
  QObject::connect(&main, &TMainForm::remoteCaptionChanged, &main,
                   [&shared](const QString& caption) { shared.remoteCaption.Send(caption); });
  shared.stayOnTop.Join(&main, [&main](bool onTop) { main.SetStayOnTop(onTop); });
}

void ConnectPlayListWindow(TViewDlg& view, TMainForm& main, WindowBroadcasts& shared) {
  ConnectGuarded(&view, &TViewDlg::backRequested, &main, [&main] { main.BackBitBtn->click(); });
  ConnectGuarded(&view, &TViewDlg::nextRequested, &main, [&main] { main.NextBitBtn->click(); });
  JoinHints(view, shared);
  JoinListFont(view, shared);
}

void ConnectVolumePictures(TMainForm& main, VolumeControl& volume, FirstUse<TVolDlg>& volumeWindow) {
  const std::pair<PictureBox*, std::function<void()>> pictures[] = {
      {main.VolImage, [&volume] { volume.OpenVolumeDialog(); }},
      {main.RefDownImage, [&volume] { volume.ReferenceLevelDown(); }},
      {main.DownImage, [&volumeWindow] { ClickVolumeStep(volumeWindow, false); }},
      {main.UpImage, [&volumeWindow] { ClickVolumeStep(volumeWindow, true); }},
      {main.RefUpImage, [&volume] { volume.ReferenceLevelUp(); }},
  };
  for (const auto& [picture, action] : pictures) {
    ConnectGuarded(ControlEvents::Of(picture), &ControlEvents::clicked, &main, action);
  }
}

void ClickVolumeStep(FirstUse<TVolDlg>& volumeWindow, bool up) {
  // The window is fetched at the click and not when the handler is connected, so making the
  // connections does not make the window. A click() on a disabled button does nothing, as with the
  // mouse.
  TVolDlg& window = volumeWindow.get();
  (up ? window.VolUpSpeedButton : window.VolDownSpeedButton)->click();
}

void ConnectVolumeWindow(TVolDlg& volumeWindow, TMainForm& main, WindowBroadcasts& shared) {
  volumeWindow.SetMainWindow(&main);
  JoinHints(volumeWindow, shared);
}

void ConnectRemoteBar(TRemoteDlg& remote, TMainForm& main, FirstUse<TVolDlg>& volumeWindow,
                      FirstUse<TViewDlg>& playList, WindowBroadcasts& shared, std::function<bool()> ending) {
  const std::pair<void (TRemoteDlg::*)(), QAbstractButton*> fired[] = {
      {&TRemoteDlg::backRequested, main.BackBitBtn},   {&TRemoteDlg::nextRequested, main.NextBitBtn},
      {&TRemoteDlg::playRequested, main.PlayBitBtn},   {&TRemoteDlg::pauseRequested, main.PauseBitBtn},
      {&TRemoteDlg::stopRequested, main.StopBitBtn},   {&TRemoteDlg::powerRequested, main.PowBitBtn},
  };
  for (const auto& [signal, button] : fired) {
    // The table is a local array that ends with this function, so the lambda takes its own copy of
    // the button pointer.
    ConnectGuarded(&remote, signal, &remote, [button = button] { button->click(); });
  }
  const std::pair<void (TRemoteDlg::*)(), std::function<void()>> requests[] = {
      {&TRemoteDlg::temporaryDownRequested, [&volumeWindow] { ClickVolumeStep(volumeWindow, false); }},
      {&TRemoteDlg::temporaryUpRequested, [&volumeWindow] { ClickVolumeStep(volumeWindow, true); }},
      {&TRemoteDlg::playListCloseRequested, [&playList] { playList.get().CloseBitBtn->click(); }},
      {&TRemoteDlg::playListShowRequested, [&playList] { playList.get().ShowAndRaise(); }},
  };
  for (const auto& [signal, action] : requests) ConnectGuarded(&remote, signal, &remote, action);
  ConnectGuarded(&remote, &TRemoteDlg::closed, &main, [&main, ending = std::move(ending)] {
    // Asked when the remote bar closes, not when it is connected: true leaves the main window
    // hidden, false shows it again.
    if (!ending()) main.show();
  });
  shared.remoteCaption.Join(&remote, [&remote](const QString& caption) { remote.SetCaption(caption); });
  JoinHints(remote, shared);
}

void OpenRemoteBar(TRemoteDlg& remote, const TMainForm& main) {
  // isHidden() tells whether a picture itself was hidden. isVisible() would be false for all four
  // while the main window is hidden, and the remote bar would lose its volume buttons. The flags
  // go in the order up, down, reference up, reference down.
  remote.OpenAt(main.pos(), {!main.UpImage->isHidden(), !main.DownImage->isHidden(), !main.RefUpImage->isHidden(),
                             !main.RefDownImage->isHidden()});
}

void ConnectArtistChoice(TArtsDlg& artists, WindowBroadcasts& shared) {
  JoinHints(artists, shared);
  JoinListFont(artists, shared);
}

void ConnectConvertTarget(TSelCnvDlg& target, WindowBroadcasts& shared) { JoinHints(target, shared); }

void ConnectCheckResult(TBadDlg& bad, WindowBroadcasts& shared) { JoinListFont(bad, shared); }

void ConnectSetupDialog(TSetUpDlg& setup, TMainForm& main, FirstUse<TVolDlg>& volumeWindow,
                        FirstUse<TBadDlg>& checkResult, WindowBroadcasts& shared, SetupRequests requests) {
  TSetUpDlg* s = &setup;
  ConnectGuarded(s, &TSetUpDlg::fixedPlaceChanged, s, [&main, &volumeWindow] {
    // The main window moves first, because the volume window takes its place from it. A volume
    // window not yet made is left unmade.
    main.PlaceOnScreen(false);
    if (TVolDlg* volume = volumeWindow.IfMade()) volume->PlaceBesideMainWindow();
  });
  ConnectGuarded(s, &TSetUpDlg::stayOnTopChanged, s, [&shared](bool onTop) { shared.stayOnTop.Send(onTop); });
  // The main window's hints are set directly, as it exists already; the other windows' hints go
  // through a broadcast so that windows made later get them too.
  ConnectGuarded(s, &TSetUpDlg::mainHintsShown, s, [&main](bool shown) { main.SetShowHints(shown); });
  ConnectGuarded(s, &TSetUpDlg::otherHintsShown, s, [&shared](bool shown) { shared.otherHints.Send(shown); });
  ConnectGuarded(s, &TSetUpDlg::listFontChanged, s, [&shared] { shared.listFont.Send(); });
  // Volume control switched off closes the volume window, if there is one.
  ConnectGuarded(s, &TSetUpDlg::volumeWindowCloseRequested, s, [&volumeWindow] {
    if (TVolDlg* volume = volumeWindow.IfMade()) volume->CloseBitBtn->click();
  });
  ConnectGuarded(s, &TSetUpDlg::stopRequested, s, [&main] { main.StopBitBtn->click(); });
  // The timer's starter is copied into the handler, since requests is a parameter and is gone once
  // this function returns.
  ConnectGuarded(s, &TSetUpDlg::introPlayRequested, s, [&main, start = requests.startIntroTimer] {
    main.StopBitBtn->click();
    main.PlayBitBtn->click();
    start();
  });
  ConnectGuarded(s, &TSetUpDlg::badLinesChecked, s,
                 [&checkResult](const QStringList& lines) { checkResult.get().ShowCheckResult(lines); });
  ConnectGuarded(s, &TSetUpDlg::singleFileChosen, s, requests.playChosenFile);
  ConnectGuarded(s, &TSetUpDlg::auditionRequested, s, requests.playAlone);
  ConnectGuarded(s, &TSetUpDlg::documentRequested, s, requests.openDocument);
  // These two rows run the other way: a switch made on the main window is shown in the dialog's
  // mode panel.
  ConnectGuarded(&main, &TMainForm::playModeSwitched, s, [s](int mode) { s->ModePanel->SelectPlayMode(mode); });
  ConnectGuarded(&main, &TMainForm::orderModeSwitched, s, [s](int order) { s->ModePanel->PutOrderDown(order); });
}

MprisControls DesktopControls(TMainForm& main, FirstUse<TVolDlg>& volumeWindow) {
  // The values fill the struct by position, so their order must stay that of its fields.
  return MprisControls{main.PlayBitBtn,
                       main.PauseBitBtn,
                       main.StopBitBtn,
                       main.BackBitBtn,
                       main.NextBitBtn,
                       main.PowBitBtn,
                       [&volumeWindow] { ClickVolumeStep(volumeWindow, false); },
                       [&volumeWindow] { ClickVolumeStep(volumeWindow, true); }};
}

void ConnectDesktop(MprisService& desktop, TMainForm& main, FirstUse<TVolDlg>& volumeWindow,
                    std::function<void()> raise, std::function<void(const QString&)> playSong) {
  ConnectGuarded(&desktop, &MprisService::raiseRequested, &main, std::move(raise));
  ConnectGuarded(&desktop, &MprisService::playRequested, &main, std::move(playSong));
  // Refreshes are bound to the service as receiver, so Qt drops the connection when either end is
  // destroyed.
  QObject::connect(&main, &TMainForm::playerShown, &desktop, &MprisService::ScheduleRefresh);
  // Connecting to the volume window directly would mean making it now; the row is added when the
  // window is made.
  volumeWindow.WhenMade([&desktop](TVolDlg& volume) {
    QObject::connect(&volume, &TVolDlg::actualLevelMarked, &desktop, &MprisService::ScheduleRefresh);
  });
}

}  // namespace lyran
