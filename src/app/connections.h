// The connection tables between the windows, the player and the desktop's service, as
// plain functions given what they connect: the program calls them with its own windows,
// a test with windows of its own, and sees each row fire. Every handler runs inside the
// guard of the window it belongs to. UI thread only.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>
#include <string>
#include <utility>

#include "app/broadcast.h"
#include "app/first_use.h"
#include "desktop/mpris_controls.h"
#include "platform/freed_memory.h"
#include "ui/error_guard.h"
#include "ui/main_form.h"
#include "ui/picture_button.h"

namespace lyran {

class MprisService;
class TArtsDlg;
class TBadDlg;
class TRemoteDlg;
class TSelCnvDlg;
class TSetUpDlg;
class TViewDlg;
class TVolDlg;
class VolumeControl;

// What the setup dialog changes in every window made so far, and what a window made
// later takes when it is made.
struct WindowBroadcasts {
  Broadcast<bool> otherHints;        // USEHNT2: the hints of the windows beside the bar
  Broadcast<> listFont;              // USEFONT, FONTSIZ: the lists' font
  Broadcast<bool> stayOnTop;         // VIWFRNT: the bar stays in front of other windows
  Broadcast<QString> remoteCaption;  // the display's last text: the remote bar's caption
};

// The bar's part of the broadcasts, from its making on (before its creation handler,
// which may show a text already): its display's texts become the remote bar's caption,
// and it stays in front as the setup dialog says.
void FollowMainWindow(TMainForm& main, WindowBroadcasts& shared);

// What the main window's own requests open, beside the transport's handlers.
struct MainWindowRequests {
  std::function<void()> getReadyToPlay;   // Play is pressed: the synth loads its first instruments
  std::function<void()> openRemoteBar;    // the icon's right press has hidden the bar
  std::function<void()> openSetup;        // the setup button
  std::function<void()> openSinglePlay;   // the setup button's right press
};

// The main window's transport buttons, each running the transport's handler of its name;
// the display's click, the setup button and the icon's right press.
template <typename Player>
void ConnectMainWindow(TMainForm& main, Player& transport, MainWindowRequests requests) {
  const std::pair<PictureButton*, void (Player::*)()> buttons[] = {
      {main.PlayBitBtn, &Player::PlayBitBtnClick}, {main.PauseBitBtn, &Player::PauseBitBtnClick},
      {main.StopBitBtn, &Player::StopBitBtnClick}, {main.BackBitBtn, &Player::BackBitBtnClick},
      {main.NextBitBtn, &Player::NextBitBtnClick},
  };
  // From the press on, the synth gets its first instruments while the button is held
  // and the queue is built.
  ConnectGuarded(main.PlayBitBtn, &QAbstractButton::pressed, &main, requests.getReadyToPlay);
  for (const auto& [button, handler] : buttons) {
    ConnectGuarded(button, &QAbstractButton::clicked, &main, [&transport, handler = handler] { (transport.*handler)(); });
  }
  // A fresh queue of a large list leaves the building's memory freed: back to the system.
  QObject::connect(main.PlayBitBtn, &QAbstractButton::clicked, &main, [] { ReturnFreedMemory(); });
  ConnectGuarded(&main, &TMainForm::playListWindowRequested, &main, [&transport] { transport.ShowPlayListWindow(); });
  ConnectGuarded(main.SetUpBitBtn, &QAbstractButton::clicked, &main, requests.openSetup);
  ConnectGuarded(main.SetUpBitBtn, &PictureButton::rightPressed, &main, requests.openSinglePlay);
  ConnectGuarded(&main, &TMainForm::remoteBarRequested, &main, requests.openRemoteBar);
}

// The play list window's Back and Next fire the main window's; it takes the hints and
// the lists' font.
void ConnectPlayListWindow(TViewDlg& view, TMainForm& main, WindowBroadcasts& shared);

// The bar's five volume pictures: the volume window, the reference steps, and the
// window's temporary steps, which are clicked whether the window is shown or not.
void ConnectVolumePictures(TMainForm& main, VolumeControl& volume, FirstUse<TVolDlg>& volumeWindow);
// The volume window's temporary step down or up, made at its first use.
void ClickVolumeStep(FirstUse<TVolDlg>& volumeWindow, bool up);
// The volume window opens beside the bar and takes the hints.
void ConnectVolumeWindow(TVolDlg& volumeWindow, TMainForm& main, WindowBroadcasts& shared);

// The remote bar's buttons fire the controls they stand for; its closing brings the bar
// back unless the program is ending; its caption follows the display and it takes the
// hints.
void ConnectRemoteBar(TRemoteDlg& remote, TMainForm& main, FirstUse<TVolDlg>& volumeWindow,
                      FirstUse<TViewDlg>& playList, WindowBroadcasts& shared, std::function<bool()> ending);
// Opens the remote bar in the main window's place, its volume buttons as the bar's
// pictures stand; returns once it has closed.
void OpenRemoteBar(TRemoteDlg& remote, const TMainForm& main);

// The other windows' part of the broadcasts.
void ConnectArtistChoice(TArtsDlg& artists, WindowBroadcasts& shared);
void ConnectConvertTarget(TSelCnvDlg& target, WindowBroadcasts& shared);
void ConnectCheckResult(TBadDlg& bad, WindowBroadcasts& shared);

// What the setup dialog's requests run outside the windows.
struct SetupRequests {
  std::function<void(const std::string&)> playChosenFile;  // the single play button's file
  std::function<void(const std::string&)> playAlone;       // a list page's audition
  std::function<void(const std::string&)> openDocument;    // TXT閲覧, DOC閲覧
  std::function<void()> startIntroTimer;                   // the intro monitor, after Stop and Play
};

// What the setup dialog changes in the other windows, and the main window's mode and
// order switches, which the dialog's mode panel follows.
void ConnectSetupDialog(TSetUpDlg& setup, TMainForm& main, FirstUse<TVolDlg>& volumeWindow,
                        FirstUse<TBadDlg>& checkResult, WindowBroadcasts& shared, SetupRequests requests);

// The desktop's player controls: the bar's own buttons and the volume window's
// temporary steps.
MprisControls DesktopControls(TMainForm& main, FirstUse<TVolDlg>& volumeWindow);
// The desktop's raise and songs, and what makes it tell the desktop what the bar shows:
// the bar's changes and the volume window's marks, whenever that window is made.
void ConnectDesktop(MprisService& desktop, TMainForm& main, FirstUse<TVolDlg>& volumeWindow,
                    std::function<void()> raise, std::function<void(const QString&)> playSong);

}  // namespace lyran
