#include "app/program.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <sys/resource.h>

#include <cstdio>

#include "app/after_first_paint.h"
#include "convert/auto_convert.h"
#include "convert/transport_single_play.h"
#include "core/cp932.h"
#include "desktop/desktop_identity.h"
#include "desktop/mpris_service.h"
#include "desktop/song_request.h"
#include "platform/fluid_sequencer.h"
#include "platform/freed_memory.h"
#include "platform/single_instance.h"
#include "platform/spawn_runner.h"
#include "platform/start_environment.h"
#include "platform/termination_signals.h"
#include "player/doc_tool.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "player/volume_control.h"
#include "ui/arts_dlg.h"
#include "ui/bad_dlg.h"
#include "ui/control_events.h"
#include "ui/error_guard.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"
#include "ui/picture_button.h"
#include "ui/qt_timer.h"
#include "ui/remote_dlg.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/sel_dir_dlg.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_mode_panel.h"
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
  mainForm_->SetCreationSteps(
      [this] {
        if (st_.settings.AUTOVOL == 1 && !FindVolumeDevice(st_, devices_->Volume(), *mainForm_)) {
          mainForm_->ShowDisplayText(Sjis(".. 音量制御できない"), 1);
        }
      },
      [this] { ArmAutoStart(st_.settings, *openTimer_, *mainForm_); });
  mainForm_->FormCreate(programDir, CommandLineParameters());
}

void Program::CreateOtherWindows() {
  // The windows most sessions never open, and the two that the first Play or the volume
  // pictures need, are made at their first use, each reading the settings then: the
  // play list window, the volume window, the artist choice, the directory chooser, the
  // conversion target dialog, the path check's result window, the remote bar and the
  // setup dialog.
  playListView_.target = [this]() -> PlayListView& { return ViewDialog(); };
  ctx_ = std::make_unique<PlayerContext>(PlayerContext{st_, devices_->Sequencer(), devices_->Volume(), *mainForm_,
                                                       playListView_, messages_, random_, clock_, directories_,
                                                       artists_, artistLists_, *openTimer_, *introTimer_});
  volume_ = std::make_unique<VolumeControl>(*ctx_);
  volumeView_.target = [this]() -> VolumeView& { return VolumeDialog(); };
  volume_->SetView(&volumeView_);
  artists_.target = [this]() -> ArtistChooser& {
    if (!artsDlg_) artsDlg_ = std::make_unique<TArtsDlg>(*ctx_, mainForm_.get());
    return *artsDlg_;
  };
  directories_.target = [this]() -> DirectoryChooser& {
    if (!selDirDlg_) selDirDlg_ = std::make_unique<TSelDirDlg>(st_, mainForm_.get());
    return *selDirDlg_;
  };
  targetDirectories_.target = [this]() -> TargetDirectoryChooser& {
    if (!selCnvDlg_) selCnvDlg_ = std::make_unique<TSelCnvDlg>(st_, directories_, mainForm_.get());
    return *selCnvDlg_;
  };

  starter_ = std::make_unique<SongStarter>(*ctx_, *volume_, ShippedFilesDirectory());
  transport_ = std::make_unique<Transport>(*ctx_, *starter_);
  singlePlay_ = std::make_unique<TransportSinglePlay>(st_, *transport_, *starter_);
}

// The ways the program ends, and a second start's raise: in force from the start.
void Program::WireEnds() {
  QObject::connect(mainForm_.get(), &TMainForm::closed, &app_, [this] { mainClosed_ = true; });
  QObject::connect(mainForm_.get(), &TMainForm::closed, &app_, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(signals_.get(), &TerminationSignals::terminationRequested, &app_, &QCoreApplication::quit);
  QObject::connect(instance_.get(), &SingleInstance::activationRequested, mainForm_.get(),
                   [this] { RaiseMainWindow(); });
  // A song handed over by a second start before the player is wired waits for it.
  ConnectGuarded(instance_.get(), &SingleInstance::playRequested, mainForm_.get(), [this](const QString& path) {
    if (singlePlay_) PlaySong(path);
    else handedSongs_.append(path);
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
  ConnectGuarded(openTimer_.get(), &QtTimer::expired, main, [this] { transport_->OpenTimerTimer(); });
  ConnectGuarded(introTimer_.get(), &QtTimer::expired, main, [this] { transport_->IntroTimerTimer(); });
  WireMainWindow();
  WireVolume();
  WireRemote();
  WireSetupDialog();
  WireSinglePlay();
}

// The play list window, whose steps fire the main window's own buttons.
TViewDlg& Program::ViewDialog() {
  if (viewDlg_) return *viewDlg_;
  viewDlg_ = std::make_unique<TViewDlg>(st_, devices_->Sequencer(), launcher_);
  TMainForm* main = mainForm_.get();
  ConnectGuarded(viewDlg_.get(), &TViewDlg::backRequested, main, [main] { main->BackBitBtn->click(); });
  ConnectGuarded(viewDlg_.get(), &TViewDlg::nextRequested, main, [main] { main->NextBitBtn->click(); });
  return *viewDlg_;
}

// The volume window; it takes the level model's view from the stand-in, and the
// desktop's controls follow the level it marks.
TVolDlg& Program::VolumeDialog() {
  if (volDlg_) return *volDlg_;
  volDlg_ = std::make_unique<TVolDlg>(st_, *volume_);
  volDlg_->SetMainWindow(mainForm_.get());
  if (mpris_) QObject::connect(volDlg_.get(), &TVolDlg::actualLevelMarked, mpris_.get(), &MprisService::ScheduleRefresh);
  return *volDlg_;
}

// The volume window's temporary step, which the bar's pictures, the remote bar and the
// desktop's controls click whether the window is shown or not.
void Program::ClickVolumeStep(bool up) {
  TVolDlg& volume = VolumeDialog();
  (up ? volume.VolUpSpeedButton : volume.VolDownSpeedButton)->click();
}

// The setup dialog, made and wired at its first use: the bar's setup button (its right
// press is the dialog's single play button).
TSetUpDlg& Program::SetupDialog() {
  if (!setUpDlg_) {
    setUpDlg_ = std::make_unique<TSetUpDlg>(st_, devices_->Volume(), *mainForm_, directories_, openDialog_);
    setUpDlg_->AddSoundSourcePage(devices_->Sound());
    setUpDlg_->FormCreate();
    WireSetupDialogSignals();
    WireListTools();
  }
  return *setUpDlg_;
}

TBadDlg& Program::BadDialog() {
  if (!badDlg_) badDlg_ = std::make_unique<TBadDlg>(st_);
  return *badDlg_;
}

// The bar's setup button, and the main window's mode and order switches, which the
// dialog's mode panel follows once it has been made.
void Program::WireSetupDialog() {
  TMainForm* main = mainForm_.get();
  ConnectGuarded(main->SetUpBitBtn, &QAbstractButton::clicked, main, [this] { SetupDialog().SetUpBitBtnClick(); });
  ConnectGuarded(main, &TMainForm::playModeSwitched, main, [this](int mode) {
    if (setUpDlg_) setUpDlg_->ModePanel->SelectPlayMode(mode);
  });
  ConnectGuarded(main, &TMainForm::orderModeSwitched, main, [this](int order) {
    if (setUpDlg_) setUpDlg_->ModePanel->PutOrderDown(order);
  });
}

// What the setup dialog changes in the other windows.
void Program::WireSetupDialogSignals() {
  TMainForm* main = mainForm_.get();
  TSetUpDlg* setup = setUpDlg_.get();
  ConnectGuarded(setup, &TSetUpDlg::fixedPlaceChanged, setup, [this, main] {
    main->PlaceOnScreen(false);
    if (volDlg_) volDlg_->PlaceBesideMainWindow();
  });
  ConnectGuarded(setup, &TSetUpDlg::stayOnTopChanged, setup, [main](bool onTop) { main->SetStayOnTop(onTop); });
  ConnectGuarded(setup, &TSetUpDlg::mainHintsShown, setup, [main](bool shown) { main->SetShowHints(shown); });
  ConnectGuarded(setup, &TSetUpDlg::volumeWindowCloseRequested, setup, [this] {
    if (volDlg_) volDlg_->CloseBitBtn->click();
  });
  ConnectGuarded(setup, &TSetUpDlg::stopRequested, setup, [main] { main->StopBitBtn->click(); });
  ConnectGuarded(setup, &TSetUpDlg::otherHintsShown, setup, [this](bool shown) {
    if (volDlg_) volDlg_->SetHintsShown(shown);
    if (viewDlg_) viewDlg_->SetHintsShown(shown);
    if (artsDlg_) artsDlg_->SetHintsShown(shown);
    if (selCnvDlg_) selCnvDlg_->SetHintsShown(shown);
    if (remoteDlg_) remoteDlg_->SetHintsShown(shown);
  });
  ConnectGuarded(setup, &TSetUpDlg::listFontChanged, setup, [this] {
    if (viewDlg_) viewDlg_->ApplyListFont();
    if (artsDlg_) artsDlg_->ApplyListFont();
  });
  ConnectGuarded(setup, &TSetUpDlg::singleFileChosen, setup,
                 [this](const std::string& path) { autoConvert_->PlayChosenFile(path); });
}

// The list pages' audition and documents, the path check's result window and the intro
// monitor's start.
void Program::WireListTools() {
  TSetUpDlg* setup = setUpDlg_.get();
  TMainForm* main = mainForm_.get();
  ConnectGuarded(setup, &TSetUpDlg::auditionRequested, setup,
                 [this](const std::string& path) { singlePlay_->PlayAlone(path); });
  ConnectGuarded(setup, &TSetUpDlg::documentRequested, setup,
                 [this](const std::string& path) { RunDocTool(st_.settings, launcher_, path); });
  ConnectGuarded(setup, &TSetUpDlg::badLinesChecked, setup,
                 [this](const QStringList& lines) { BadDialog().ShowCheckResult(lines); });
  ConnectGuarded(setup, &TSetUpDlg::listFontChanged, setup, [this] {
    if (badDlg_) badDlg_->ApplyListFont();
  });
  ConnectGuarded(setup, &TSetUpDlg::introPlayRequested, setup, [this, main] {
    main->StopBitBtn->click();
    main->PlayBitBtn->click();
    introTimer_->SetEnabled(true);
  });
}

// Single play and auto convert: the setup dialog's single play button, which the bar's
// setup button fires on a right press, and the converters, whose ends come back to the
// UI thread inside the guard, so that an error of the song's start shows in the error
// box and never crosses the event loop.
void Program::WireSinglePlay() {
  TMainForm* main = mainForm_.get();
  runner_ = std::make_unique<SpawnRunner>([this](std::function<void()> report) {
    QMetaObject::invokeMethod(
        &app_, [this, report = std::move(report)] { Guarded(mainForm_.get(), report); }, Qt::QueuedConnection);
  });
  autoConvert_ = std::make_unique<AutoConvert>(
      st_, ConvertPorts{files_, *runner_, *main, messages_, targetDirectories_, *singlePlay_});
  ConnectGuarded(main->SetUpBitBtn, &PictureButton::rightPressed, main,
                 [this] { SetupDialog().SingleBitBtn->click(); });
}

void Program::WireMainWindow() {
  TMainForm* main = mainForm_.get();
  const std::pair<PictureButton*, void (Transport::*)()> buttons[] = {
      {main->PlayBitBtn, &Transport::PlayBitBtnClick}, {main->PauseBitBtn, &Transport::PauseBitBtnClick},
      {main->StopBitBtn, &Transport::StopBitBtnClick}, {main->BackBitBtn, &Transport::BackBitBtnClick},
      {main->NextBitBtn, &Transport::NextBitBtnClick},
  };
  // From the press on, the synth gets its first instruments while the button is held and
  // the queue is built.
  ConnectGuarded(main->PlayBitBtn, &QAbstractButton::pressed, main, [this] {
    if (FluidSequencer* sequencer = devices_->Made()) sequencer->GetReadyToPlay();
  });
  for (const auto& [button, handler] : buttons) {
    ConnectGuarded(button, &QAbstractButton::clicked, main,
                   [this, handler = handler] { (transport_.get()->*handler)(); });
  }
  // A fresh queue of a large list leaves the building's memory freed: back to the system.
  QObject::connect(main->PlayBitBtn, &QAbstractButton::clicked, main, [] { ReturnFreedMemory(); });
  ConnectGuarded(main, &TMainForm::playListWindowRequested, main, [this] { transport_->ShowPlayListWindow(); });
}

// The bar's five volume pictures: the volume window, the reference steps, and the
// window's temporary steps, which are clicked whether the window is shown or not.
void Program::WireVolume() {
  TMainForm* main = mainForm_.get();
  auto onClick = [main](PictureBox* picture, auto action) {
    ConnectGuarded(ControlEvents::Of(picture), &ControlEvents::clicked, main, action);
  };
  onClick(main->VolImage, [this] { volume_->OpenVolumeDialog(); });
  onClick(main->RefDownImage, [this] { volume_->ReferenceLevelDown(); });
  onClick(main->DownImage, [this] { ClickVolumeStep(false); });
  onClick(main->UpImage, [this] { ClickVolumeStep(true); });
  onClick(main->RefUpImage, [this] { volume_->ReferenceLevelUp(); });
}

// The remote bar in the main window's place: its buttons click the controls they stand
// for, its caption follows the display, and its closing brings the main window back
// where it stood, unless the program is ending.
void Program::WireRemote() {
  TMainForm* main = mainForm_.get();
  ConnectGuarded(main, &TMainForm::remoteBarRequested, main, [this, main] {
    RemoteDialog().OpenAt(main->pos(), {!main->UpImage->isHidden(), !main->DownImage->isHidden(),
                                        !main->RefUpImage->isHidden(), !main->RefDownImage->isHidden()});
  });
  ConnectGuarded(main, &TMainForm::remoteCaptionChanged, main, [this](const QString& caption) {
    if (remoteDlg_) remoteDlg_->SetCaption(caption);
  });
}

// The remote bar, made at its first opening: its buttons fire the bar's, the volume
// window's and the play list window's.
TRemoteDlg& Program::RemoteDialog() {
  if (remoteDlg_) return *remoteDlg_;
  remoteDlg_ = std::make_unique<TRemoteDlg>(st_, *volume_);
  TMainForm* main = mainForm_.get();
  TRemoteDlg* remote = remoteDlg_.get();
  ConnectGuarded(remote, &TRemoteDlg::closed, main, [this, main] {
    if (!mainClosed_) main->show();
  });
  remote->SetCaption(main->DispPanel->text());
  const std::pair<void (TRemoteDlg::*)(), QAbstractButton*> fired[] = {
      {&TRemoteDlg::backRequested, main->BackBitBtn},
      {&TRemoteDlg::nextRequested, main->NextBitBtn},
      {&TRemoteDlg::playRequested, main->PlayBitBtn},
      {&TRemoteDlg::pauseRequested, main->PauseBitBtn},
      {&TRemoteDlg::stopRequested, main->StopBitBtn},
      {&TRemoteDlg::powerRequested, main->PowBitBtn},
  };
  for (const auto& [signal, button] : fired) {
    ConnectGuarded(remote, signal, remote, [button = button] { button->click(); });
  }
  ConnectGuarded(remote, &TRemoteDlg::temporaryDownRequested, remote, [this] { ClickVolumeStep(false); });
  ConnectGuarded(remote, &TRemoteDlg::temporaryUpRequested, remote, [this] { ClickVolumeStep(true); });
  ConnectGuarded(remote, &TRemoteDlg::playListCloseRequested, remote, [this] { ViewDialog().CloseBitBtn->click(); });
  ConnectGuarded(remote, &TRemoteDlg::playListShowRequested, remote, [this] { ViewDialog().ShowAndRaise(); });
  return *remoteDlg_;
}

// The desktop's side: the program's icon, songs handed in by the command line, a second
// start or the desktop's player controls, and those controls, which click the bar's
// buttons and follow what the bar shows.
void Program::WireDesktop(const QString& commandLineSong) {
  ApplyDesktopIcon(app_);
  TMainForm* main = mainForm_.get();
  MprisControls controls{main->PlayBitBtn,
                         main->PauseBitBtn,
                         main->StopBitBtn,
                         main->BackBitBtn,
                         main->NextBitBtn,
                         main->PowBitBtn,
                         [this] { ClickVolumeStep(false); },
                         [this] { ClickVolumeStep(true); }};
  PendingDevices* devices = devices_.get();
  auto songSeconds = [devices]() -> std::optional<double> {
    const FluidSequencer* sequencer = devices->Made();
    if (!sequencer || sequencer->Mode() == DeviceMode::NotOpen) return std::nullopt;
    return sequencer->OpenFile().lastEventSeconds;
  };
  mpris_ = std::make_unique<MprisService>(st_, devices_->Sequencer(), *main, controls, songSeconds);
  ConnectGuarded(mpris_.get(), &MprisService::raiseRequested, main, [this] { RaiseMainWindow(); });
  auto playSong = [this](const QString& path) { PlaySong(path); };
  ConnectGuarded(mpris_.get(), &MprisService::playRequested, main, playSong);
  QObject::connect(main, &TMainForm::playerShown, mpris_.get(), &MprisService::ScheduleRefresh);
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
  if (remoteDlg_ && remoteDlg_->IsOpen()) {
    remoteDlg_->showNormal();
    remoteDlg_->raise();
    remoteDlg_->activateWindow();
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
