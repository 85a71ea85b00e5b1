#include "app/program.h"

#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "app/devices.h"
#include "platform/single_instance.h"
#include "platform/start_environment.h"
#include "platform/termination_signals.h"
#include "ui/main_form.h"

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
  device_ = MakeSequencerDevice(st_);
  CreateWindows();
  Wire();
  ExitWhenShownIfAsked();
  mainForm_->show();
  app_.exec();
  return 0;
}

// The windows in their creation order; the main window first, because the others read
// the settings that its creation loads.
void Program::CreateWindows() {
  mainForm_ = std::make_unique<TMainForm>(st_, device_.get());
  mainForm_->FormCreate(ProgramDirectory(), CommandLineParameters());
}

void Program::Wire() {
  QObject::connect(mainForm_.get(), &TMainForm::closed, &app_, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(signals_.get(), &TerminationSignals::terminationRequested, &app_, &QCoreApplication::quit);
  QObject::connect(instance_.get(), &SingleInstance::activationRequested, mainForm_.get(),
                   [this] { RaiseMainWindow(); });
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
