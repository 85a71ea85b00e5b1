#include "app/program.h"

#include <QAbstractButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdio>

#include "core/cp932.h"
#include "platform/fluid_sequencer.h"
#include "platform/single_instance.h"
#include "platform/start_environment.h"
#include "platform/termination_signals.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "player/volume_control.h"
#include "ui/arts_dlg.h"
#include "ui/control_events.h"
#include "ui/error_guard.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"
#include "ui/picture_button.h"
#include "ui/qt_timer.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/sel_dir_dlg.h"
#include "ui/view_dlg.h"
#include "ui/vol_dlg.h"

namespace lyran {
namespace {

// For the start-up benchmark: once the main window's first expose has been handled
// (and so its first paint), say so on stdout and end.
class ExitWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, qApp, [] {
        std::fputs("LYRAN95 shown\n", stdout);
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
  instance_ = std::make_unique<SingleInstance>();
  if (!instance_->BecomeFirstCopy()) return 0;
  // The title that the task list shows; windows keep their own captions.
  QCoreApplication::setApplicationName(QStringLiteral("LYRAN95"));
  // Only the main window's closing ends the program, not the last visible window's.
  app_.setQuitOnLastWindowClosed(false);
  signals_ = std::make_unique<TerminationSignals>();
  const std::string programDir = ProgramDirectory();
  devices_ = MakeDevices(programDir);
  // OpenTimer is created enabled with interval 0, IntroTimer disabled.
  openTimer_ = std::make_unique<QtTimer>();
  introTimer_ = std::make_unique<QtTimer>();
  openTimer_->SetEnabled(true);
  CreateWindows(programDir);
  Wire();
  ExitWhenShownIfAsked();
  mainForm_->show();
  app_.exec();
  // Silence first: no note may ring on while the windows go.
  devices_.sequencer->Close();
  return 0;
}

// The windows in their creation order; the main window first, because the others read
// the settings that its creation loads.
void Program::CreateWindows(const std::string& programDir) {
  mainForm_ = std::make_unique<TMainForm>(st_, devices_.sequencer.get());
  messages_.SetParent(mainForm_.get());
  mainForm_->SetCreationSteps(
      [this] {
        if (st_.settings.AUTOVOL == 1 && !FindVolumeDevice(st_, *devices_.volume, *mainForm_)) {
          mainForm_->ShowDisplayText(Sjis(".. 音量制御できない"), 1);
        }
      },
      [this] { ArmAutoStart(st_.settings, *openTimer_, *mainForm_); });
  mainForm_->FormCreate(programDir, CommandLineParameters());

  viewDlg_ = std::make_unique<TViewDlg>(st_, *devices_.sequencer, launcher_);
  ctx_ = std::make_unique<PlayerContext>(PlayerContext{st_, *devices_.sequencer, *devices_.volume, *mainForm_,
                                                       *viewDlg_, messages_, random_, clock_, directories_,
                                                       artists_, artistLists_, *openTimer_, *introTimer_});
  artsDlg_ = std::make_unique<TArtsDlg>(*ctx_, mainForm_.get());
  artists_.target = artsDlg_.get();
  volume_ = std::make_unique<VolumeControl>(*ctx_);
  volDlg_ = std::make_unique<TVolDlg>(st_, *volume_);
  selDirDlg_ = std::make_unique<TSelDirDlg>(st_, mainForm_.get());
  directories_.target = selDirDlg_.get();
  selCnvDlg_ = std::make_unique<TSelCnvDlg>(st_, *selDirDlg_, mainForm_.get());

  std::string exeDir = Utf8ToCp932(QCoreApplication::applicationDirPath().toStdString() + "/").value_or("");
  starter_ = std::make_unique<SongStarter>(*ctx_, *volume_, exeDir);
  transport_ = std::make_unique<Transport>(*ctx_, *starter_);
}

// Every connection between windows, devices and the player. Handlers run inside the
// guard of the main window, whose error box shows what they throw; the ways the program
// ends are plain connections.
void Program::Wire() {
  QObject::connect(mainForm_.get(), &TMainForm::closed, &app_, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(signals_.get(), &TerminationSignals::terminationRequested, &app_, &QCoreApplication::quit);
  QObject::connect(instance_.get(), &SingleInstance::activationRequested, mainForm_.get(),
                   [this] { RaiseMainWindow(); });
  TMainForm* main = mainForm_.get();
  devices_.sequencer->SetNoticeHandler([this, main] { Guarded(main, [&] { transport_->MediaPlayer1Notify(); }); });
  ConnectGuarded(openTimer_.get(), &QtTimer::expired, main, [this] { transport_->OpenTimerTimer(); });
  ConnectGuarded(introTimer_.get(), &QtTimer::expired, main, [this] { transport_->IntroTimerTimer(); });
  // The play list window's steps fire the main window's own buttons.
  ConnectGuarded(viewDlg_.get(), &TViewDlg::backRequested, main, [main] { main->BackBitBtn->click(); });
  ConnectGuarded(viewDlg_.get(), &TViewDlg::nextRequested, main, [main] { main->NextBitBtn->click(); });
  volDlg_->SetMainWindow(main);
  WireMainWindow();
  WireVolume();
}

void Program::WireMainWindow() {
  TMainForm* main = mainForm_.get();
  const std::pair<PictureButton*, void (Transport::*)()> buttons[] = {
      {main->PlayBitBtn, &Transport::PlayBitBtnClick}, {main->PauseBitBtn, &Transport::PauseBitBtnClick},
      {main->StopBitBtn, &Transport::StopBitBtnClick}, {main->BackBitBtn, &Transport::BackBitBtnClick},
      {main->NextBitBtn, &Transport::NextBitBtnClick},
  };
  for (const auto& [button, handler] : buttons) {
    ConnectGuarded(button, &QAbstractButton::clicked, main,
                   [this, handler = handler] { (transport_.get()->*handler)(); });
  }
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
  onClick(main->DownImage, [this] { volDlg_->VolDownSpeedButton->click(); });
  onClick(main->UpImage, [this] { volDlg_->VolUpSpeedButton->click(); });
  onClick(main->RefUpImage, [this] { volume_->ReferenceLevelUp(); });
}

void Program::RaiseMainWindow() {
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
