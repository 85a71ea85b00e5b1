// The program from start to end: the single-instance rule, the application's title, the
// program state, the devices and the windows in their creation order, the wiring between
// them, and the ways the program ends. Built once by main(); UI thread.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>

#include "app/connections.h"
#include "app/first_use.h"
#include "app/pending_devices.h"
#include "app/port_stand_ins.h"
#include "convert/convert_ports.h"
#include "core/app_state.h"
#include "desktop/outside_commands.h"
#include "platform/process_launcher.h"
#include "platform/system_file_probe.h"
#include "player/artist_lists.h"
#include "player/player_context.h"
#include "player/std_random_source.h"
#include "player/system_clock.h"
#include "ui/message_box.h"
#include "ui/open_dialog.h"

namespace lyran {

class SingleInstance;
class SynthLoudnessMeters;
class TerminationSignals;
class TMainForm;
class TViewDlg;
class TArtsDlg;
class TVolDlg;
class TSelCnvDlg;
class TSelDirDlg;
class TRemoteDlg;
class TSetUpDlg;
class TBadDlg;
class QtTimer;
class SongStarter;
class VolumeControl;
class Transport;
class MprisService;
class TransportSinglePlay;
class SpawnRunner;
class AutoConvert;

class Program {
 public:
  explicit Program(QApplication& app);
  ~Program();

  // Runs the program; returns its exit code (0 in every case).
  int Run();

 private:
  void CreateMainWindow(const std::string& programDir);
  void CreateOtherWindows();
  void SetMakers();
  void WireEnds();
  void Wire();
  void WireWindowsWhenMade();
  void WireSinglePlay();
  void WireDesktop(const QString& commandLineSong);
  void PlaySong(const QString& path);
  void ExitWhenShownIfAsked();
  void RaiseMainWindow();
  SynthLoudnessMeters& Meters();
  bool EditsListFile(const QString& path);

  QApplication& app_;
  AppState st_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<TerminationSignals> signals_;
  std::unique_ptr<PendingDevices> devices_;
  // The list pages' volume measurement, with the sound the devices play.
  std::unique_ptr<SynthLoudnessMeters> loudnessMeters_;
  ProcessLauncher launcher_;
  SystemClock clock_;
  StdRandomSource random_;
  QtMessagePort messages_;
  ArtistLists artistLists_;
  std::unique_ptr<QtTimer> openTimer_;
  std::unique_ptr<QtTimer> introTimer_;
  // What the setup dialog changes in every window made so far; the windows join as they
  // are made.
  WindowBroadcasts shared_;
  std::unique_ptr<TMainForm> mainForm_;
  std::unique_ptr<PlayerContext> ctx_;
  std::unique_ptr<VolumeControl> volume_;
  // The windows made at their first use, after the main window (some are its children)
  // and the volume model (the volume window lets go of it), so that they go before them.
  FirstUse<TViewDlg> viewDlg_;
  FirstUse<TArtsDlg> artsDlg_;
  FirstUse<TVolDlg> volDlg_;
  FirstUse<TSelDirDlg> selDirDlg_;
  FirstUse<TSelCnvDlg> selCnvDlg_;
  FirstUse<TRemoteDlg> remoteDlg_;
  OpenDialog openDialog_;
  FirstUse<TBadDlg> badDlg_;
  FirstUse<TSetUpDlg> setUpDlg_;
  // The player's ports that these windows answer.
  ArtistChooserOf artists_{artsDlg_};
  DirectoryChooserOf directories_{selDirDlg_};
  TargetDirectoryChooserOf targetDirectories_{selCnvDlg_};
  PlayListViewOf playListView_{viewDlg_};
  VolumeViewOf volumeView_{volDlg_};
  std::unique_ptr<SongStarter> starter_;
  std::unique_ptr<Transport> transport_;
  // Set once the main window has closed: the program is ending.
  bool mainClosed_ = false;
  QStringList handedSongs_;
  // Holds back the desktop's commands and handed songs while a handler waits.
  OutsideCommands outsideCommands_;
  std::unique_ptr<TransportSinglePlay> singlePlay_;
  SystemFileProbe files_;
  // Ends the converters still running when the program ends; after the windows, so that
  // it goes before them.
  std::unique_ptr<SpawnRunner> runner_;
  std::unique_ptr<AutoConvert> autoConvert_;
  // Last, so that it goes first: it holds the windows' buttons.
  std::unique_ptr<MprisService> mpris_;
};

}  // namespace lyran
