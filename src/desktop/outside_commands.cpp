/*
 * Both entry points pass one gate, ProgramBusy: a free program runs the command inside the call, a
 * busy one drops or stores it, and a timer tries the stored one again every 100 ms.
 */
#include "desktop/outside_commands.h"

#include <QApplication>
#include <utility>

#include "ui/error_guard.h"

namespace lyran {
namespace {

constexpr int kRetryMs = 100;

}  // namespace

OutsideCommands::OutsideCommands(QObject* parent) : QObject(parent) {
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, &OutsideCommands::RunKept);
}

bool OutsideCommands::ProgramBusy() { return RunningHandlers() > 0 || QApplication::activeModalWidget() != nullptr; }

void OutsideCommands::RunOrDrop(const std::function<void()>& action) {
  if (ProgramBusy()) return;
  RunKept();
  action();
}

void OutsideCommands::RunOrKeep(std::function<void()> action) {
  if (ProgramBusy()) {
    kept_ = std::move(action);
    retry_.start();
    return;
  }
  RunKept();
  action();
}

// What was kept came first: it runs before anything that arrives later.
void OutsideCommands::RunKept() {
  if (ProgramBusy() || !kept_) return;
  retry_.stop();
  // kept_ is emptied before the call, so whatever the action itself stores through RunOrKeep is
  // not wiped afterwards.
  std::exchange(kept_, nullptr)();
}

}  // namespace lyran
