#include "app/program.h"

#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <sys/resource.h>

#include <cstdio>

#include "app/after_first_paint.h"
#include "app/sound_route.h"
#include "convert/auto_convert.h"
#include "convert/transport_single_play.h"
#include "core/cp932.h"
#include "desktop/desktop_identity.h"
#include "desktop/mpris_service.h"
#include "desktop/song_request.h"
#include "core/file_system.h"
#include "platform/fluid_sequencer.h"
#include "platform/single_instance.h"
#include "platform/synth_loudness_meter.h"
#include "platform/spawn_runner.h"
#include "platform/start_environment.h"
#include "platform/termination_signals.h"
#include "player/doc_tool.h"
#include "player/now_playing.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "player/volume_control.h"
#include "playlist/saved_files.h"
#include "ui/arts_dlg.h"
#include "ui/bad_dlg.h"
#include "ui/error_guard.h"
#include "ui/main_form.h"
#include "ui/qt_timer.h"
#include "ui/remote_dlg.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/sel_dir_dlg.h"
#include "ui/set_up_dlg.h"
#include "ui/view_dlg.h"
#include "ui/vol_dlg.h"

namespace lyran {
namespace {

// The CPU time of the whole process so far (every thread, user and system).
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// For the start-up benchmark: once the main window's first expose has been handled
// (and so its first paint), say so on stdout with the CPU time spent so far, and end.
class ExitWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, qApp, [] {
        std::printf("LYRAN95 shown cpu_ms=%.3f\n", ProcessCpuMs());
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return false;
  }
};

}  // namespace

Program::Program(QApplication& app) : app_(app) {}

Program::~Program() = default;

int Program::Run() {
  const QString song = CommandLineSong();
  const QString skippedSongs = CommandLineSkippedSongsNote();
  instance_ = std::make_unique<SingleInstance>();
  instance_->SetListEditingQuestion([this](const QString& path) { return EditsListFile(path); });
  if (!instance_->BecomeFirstCopy(song)) {
    if (!skippedSongs.isEmpty()) ShowInfoBox(nullptr, skippedSongs);
    return 0;
  }
  // The title that the task list shows; windows keep their own captions.
  QCoreApplication::setApplicationName(QStringLiteral("LYRAN95"));
  // Only the main window's closing ends the program, not the last visible window's.
  app_.setQuitOnLastWindowClosed(false);
  signals_ = std::make_unique<TerminationSignals>();
  const std::string programDir = ProgramDirectory();
  // The synth, its SoundFont and its output are made after the bar's first paint.
  devices_ = std::make_unique<PendingDevices>(programDir);
  devices_->SetPortMessageHandler([this](const std::string& text) { ShowNoticeBox(mainForm_.get(), QString::fromUtf8(text)); });
  // OpenTimer is created enabled with interval 0, IntroTimer disabled.
  openTimer_ = std::make_unique<QtTimer>();
  introTimer_ = std::make_unique<QtTimer>();
  openTimer_->SetEnabled(true);
  // The desktop entry, which the windows carry from their making.
  ApplyDesktopEntry();
  CreateMainWindow(programDir);
  WireEnds();
  // The bar shows first; the other windows, their wiring, the desktop's service and the
  // devices follow once it has been painted. A click on the bar is handled after them.
  RunAfterFirstPaint(*mainForm_, [this, song, skippedSongs] {
    CreateOtherWindows();
    Wire();
    WireDesktop(song);
    Guarded(mainForm_.get(), [this] { devices_->Make(); });
    // The first song plays while the box is up.
    if (!skippedSongs.isEmpty()) ShowNoticeBox(mainForm_.get(), skippedSongs);
  });
  ExitWhenShownIfAsked();
  mainForm_->show();
  app_.exec();
  // Silence first: no note may ring on while the windows go.
  devices_->Sequencer().Close();
  return 0;
}

// The windows in their creation order; the main window first, because the others read
// the settings that its creation loads.
void Program::CreateMainWindow(const std::string& programDir) {
  mainForm_ = std::make_unique<TMainForm>(st_, &devices_->Sequencer());
  messages_.SetParent(mainForm_.get());
  FollowMainWindow(*mainForm_, shared_);
  mainForm_->SetCreationSteps(
      [this] {
        if (st_.settings.AUTOVOL == 1 && !FindVolumeDevice(st_, devices_->Volume(), *mainForm_)) {
          mainForm_->ShowDisplayText(Sjis(".. 音量制御できない"), 1);
        }
      },
      [this] { ArmAutoStart(st_.settings, *openTimer_, *mainForm_); });
  mainForm_->FormCreate(programDir, CommandLineParameters());
  // The first copy alone, once it knows where the files lie.
  RemoveLeftNewFiles(st_);
}

void Program::CreateOtherWindows() {
  ctx_ = std::make_unique<PlayerContext>(PlayerContext{st_, devices_->Sequencer(), devices_->Volume(), *mainForm_,
                                                       playListView_, messages_, random_, clock_, directories_,
                                                       artists_, artistLists_, *openTimer_, *introTimer_});
  volume_ = std::make_unique<VolumeControl>(*ctx_);
  volume_->SetView(&volumeView_);
  SetMakers();
  starter_ = std::make_unique<SongStarter>(*ctx_, *volume_, ShippedFilesDirectory());
  transport_ = std::make_unique<Transport>(*ctx_, *starter_);
  // A Play (or any other command) before the devices are ready waits for them.
  if (!devices_->Ready()) transport_->WaitForDevices();
  singlePlay_ = std::make_unique<TransportSinglePlay>(*transport_);
}

// The windows most sessions never open, and the two that the first Play or the volume
// pictures need, are made at their first use, each reading the settings then: the play
// list window, the volume window, the artist choice, the directory chooser, the
// conversion target dialog, the path check's result window, the remote bar and the
// setup dialog.
void Program::SetMakers() {
  TMainForm* main = mainForm_.get();
  viewDlg_.SetMaker([this] { return std::make_unique<TViewDlg>(st_, *transport_, launcher_); });
  volDlg_.SetMaker([this] { return std::make_unique<TVolDlg>(st_, *volume_); });
  artsDlg_.SetMaker([this, main] { return std::make_unique<TArtsDlg>(*ctx_, main); });
  selDirDlg_.SetMaker([this, main] { return std::make_unique<TSelDirDlg>(st_, main); });
  selCnvDlg_.SetMaker([this, main] { return std::make_unique<TSelCnvDlg>(st_, directories_, main); });
  remoteDlg_.SetMaker([this] { return std::make_unique<TRemoteDlg>(st_, *volume_); });
  badDlg_.SetMaker([this] { return std::make_unique<TBadDlg>(st_); });
  setUpDlg_.SetMaker([this] {
    auto setup = std::make_unique<TSetUpDlg>(st_, devices_->Volume(), *mainForm_, directories_, openDialog_);
    setup->AddSoundSourcePage(devices_->Sound(), &devices_->Outputs());
    setup->UseLoudnessMeters(Meters());
    setup->FormCreate();
    return setup;
  });
}

// The songs are measured with the SoundFont the synth plays now and its effects switch.
SynthLoudnessMeters& Program::Meters() {
  if (!loudnessMeters_) {
    loudnessMeters_ = std::make_unique<SynthLoudnessMeters>(
        [this] {
          const SoundFontFacts facts = devices_->Sound().CurrentSoundFont();
          return MeterSound{facts.path.empty() ? std::string() : FsPath(facts.path).string(),
                            st_.settings.EFFECTS == 1};
        },
        /*giveWay=*/true);
  }
  return *loudnessMeters_;
}

// A list file is open for editing while the setup dialog, whose list pages hold it in
// their working list and write it back whole, is shown. Closed, it is not; a list page
// it opens on again then reads the list anew.
bool Program::EditsListFile(const QString& path) {
  TSetUpDlg* setup = setUpDlg_.IfMade();
  if (!setup) return false;
  bool ours = false;
  std::error_code error;
  for (int list : {0, 1}) ours = ours || std::filesystem::equivalent(FsPath(st_.ListFile(list)), path.toStdString(), error);
  if (!ours) return false;
  if (setup->isVisible()) return true;
  setup->ReloadListPageWhenShown();
  return false;
}

// The ways the program ends, and a second start's raise: in force from the start.
void Program::WireEnds() {
  QObject::connect(mainForm_.get(), &TMainForm::closed, &app_, [this] { mainClosed_ = true; });
  QObject::connect(mainForm_.get(), &TMainForm::closed, &app_, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(signals_.get(), &TerminationSignals::terminationRequested, &app_, &QCoreApplication::quit);
  QObject::connect(instance_.get(), &SingleInstance::activationRequested, mainForm_.get(),
                   [this] { RaiseMainWindow(); });
  // A song handed over by a second start before the player is wired waits for it, and
  // one handed over while a dialog waits plays once it is closed.
  QObject::connect(instance_.get(), &SingleInstance::playRequested, mainForm_.get(), [this](const QString& path) {
    outsideCommands_.RunOrKeep([this, path] {
      Guarded(mainForm_.get(), [&] {
        if (singlePlay_) PlaySong(path);
        else handedSongs_.append(path);
      });
    });
  });
}

// Every connection between windows, devices and the player. Handlers run inside the
// guard of the main window, whose error box shows what they throw; the ways the program
// ends are plain connections.
void Program::Wire() {
  TMainForm* main = mainForm_.get();
  devices_->Sequencer().SetNoticeHandler([this, main] {
    Guarded(main, [&] { transport_->MediaPlayer1Notify(); });
    if (mpris_) mpris_->ScheduleRefresh();
  });
  // Each command that waited is a handler of its own: one that fails shows its error
  // and the next still runs.
  devices_->SetReadyHandler([this, main] {
    do {
      Guarded(main, [&] { transport_->DevicesReady(); });
    } while (transport_->HasWaitingCommands());
    if (mpris_) mpris_->ScheduleRefresh();
  });
  ConnectGuarded(openTimer_.get(), &QtTimer::expired, main, [this] { transport_->OpenTimerTimer(); });
  ConnectGuarded(introTimer_.get(), &QtTimer::expired, main, [this] { transport_->IntroTimerTimer(); });
  ConnectMainWindow(*main, *transport_,
                    {.getReadyToPlay =
                         [this] {
                           if (FluidSequencer* sequencer = devices_->Made()) sequencer->GetReadyToPlay();
                         },
                     .openRemoteBar = [this, main] { OpenRemoteBar(remoteDlg_.get(), *main); },
                     .openSetup = [this] { setUpDlg_.get().SetUpBitBtnClick(); },
                     .openSinglePlay = [this] { setUpDlg_.get().SingleBitBtn->click(); }});
  ConnectVolumePictures(*main, *volume_, volDlg_);
  // The desktop's mixer names the program's stream after the song the bar is at.
  QObject::connect(main, &TMainForm::playerShown, main, [this] {
    FluidSequencer* sequencer = devices_->Made();
    if (!sequencer) return;
    const RunState& run = transport_->Run();
    if (std::optional<NowPlaying> song = SongAtIndex(st_, run.SongIndex(), run.SinglePlay())) {
      sequencer->SetOutputTitle(QString::fromStdString(Cp932ToUtf8(song->title)).trimmed().toStdString());
    }
  });
  WireWindowsWhenMade();
  WireSinglePlay();
}

// What each window made at its first use is connected to, once it is made.
void Program::WireWindowsWhenMade() {
  TMainForm* main = mainForm_.get();
  viewDlg_.WhenMade([this, main](TViewDlg& view) { ConnectPlayListWindow(view, *main, shared_); });
  volDlg_.WhenMade([this, main](TVolDlg& volume) { ConnectVolumeWindow(volume, *main, shared_); });
  artsDlg_.WhenMade([this](TArtsDlg& artists) { ConnectArtistChoice(artists, shared_); });
  selCnvDlg_.WhenMade([this](TSelCnvDlg& target) { ConnectConvertTarget(target, shared_); });
  badDlg_.WhenMade([this](TBadDlg& bad) { ConnectCheckResult(bad, shared_); });
  remoteDlg_.WhenMade([this, main](TRemoteDlg& remote) {
    ConnectRemoteBar(remote, *main, volDlg_, viewDlg_, shared_, [this] { return mainClosed_; });
  });
  setUpDlg_.WhenMade([this, main](TSetUpDlg& setup) {
    ConnectSetupDialog(setup, *main, volDlg_, badDlg_, shared_,
                       {.playChosenFile = [this](const std::string& path) { autoConvert_->PlayChosenFile(path); },
                        .playAlone = [this](const std::string& path) { singlePlay_->PlayAlone(path); },
                        .openDocument = [this](const std::string& path) { RunDocTool(st_.settings, launcher_, path); },
                        .startIntroTimer = [this] { transport_->EnableIntroTimer(); }});
  });
}

// Auto convert for the setup dialog's single play: the converters, whose ends come back
// to the UI thread inside the guard, so that an error of the song's start shows in the
// error box and never crosses the event loop.
void Program::WireSinglePlay() {
  TMainForm* main = mainForm_.get();
  runner_ = std::make_unique<SpawnRunner>([this](std::function<void()> report) {
    QMetaObject::invokeMethod(
        &app_, [this, report = std::move(report)] { Guarded(mainForm_.get(), report); }, Qt::QueuedConnection);
  });
  autoConvert_ = std::make_unique<AutoConvert>(
      st_, ConvertPorts{files_, *runner_, *main, messages_, targetDirectories_, *singlePlay_});
}

// The desktop's side: the program's icon, songs handed in by the command line, a second
// start or the desktop's player controls, and those controls, which click the bar's
// buttons and follow what the bar shows.
void Program::WireDesktop(const QString& commandLineSong) {
  ApplyDesktopIcon(app_);
  TMainForm* main = mainForm_.get();
  PendingDevices* devices = devices_.get();
  auto songSeconds = [devices]() -> std::optional<double> {
    const SmfFacts* song = devices->Route() ? devices->Route()->OpenFile() : nullptr;
    if (!song) return std::nullopt;
    return song->lastEventSeconds;
  };
  mpris_ = std::make_unique<MprisService>(st_, transport_->Run(), devices_->Sequencer(), *main,
                                          DesktopControls(*main, volDlg_), songSeconds, outsideCommands_);
  ConnectDesktop(
      *mpris_, *main, volDlg_, [this] { RaiseMainWindow(); }, [this](const QString& path) { PlaySong(path); });
  // On the bus once the bar is up: the name's round trip does not delay the first paint.
  QTimer::singleShot(0, mpris_.get(), [this] { mpris_->Register(); });
  QStringList songs = handedSongs_;
  if (!commandLineSong.isEmpty()) songs.prepend(commandLineSong);
  handedSongs_.clear();
  for (const QString& path : songs) {
    QTimer::singleShot(0, main, [this, main, path] { Guarded(main, [&] { PlaySong(path); }); });
  }
}

// Plays one song handed in from outside; a name without a Shift-JIS form throws.
void Program::PlaySong(const QString& path) { PlayRequestedSong(*singlePlay_, path); }

// While the remote bar stands in the main window's place, a second start or the desktop's
// raise brings up the bar instead.
void Program::RaiseMainWindow() {
  if (TRemoteDlg* remote = remoteDlg_.IfMade(); remote && remote->IsOpen()) {
    remote->showNormal();
    remote->raise();
    remote->activateWindow();
    return;
  }
  if (mainForm_->isMinimized()) mainForm_->showNormal();
  else mainForm_->show();
  mainForm_->raise();
  mainForm_->activateWindow();
}

void Program::ExitWhenShownIfAsked() {
  if (qEnvironmentVariable("LYRAN95_EXIT_WHEN_SHOWN") != QLatin1String("1")) return;
  auto* watcher = new ExitWhenShown(&app_);
  mainForm_->winId();  // makes the native window, so its first expose can be watched
  mainForm_->windowHandle()->installEventFilter(watcher);
}

}  // namespace lyran
