/*
 * Carries a signal out of its handler into the event loop: OnSignal writes a byte to the pipe, the
 * notifier wakes Drain, and Drain emits the Qt signal. The pipe is global because a handler
 * receives no object.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace lyran {
namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe calls here.
void OnSignal(int) {
  // write may change errno under the code that was interrupted, so it is put back.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Install(int signal) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  // Without a pipe no handler is installed and both signals keep the action they had.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
  Install(SIGINT);
  Install(SIGTERM);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  // The handlers go before the pipe closes, so that none writes to a closed descriptor.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::Drain() {
  char buffer[16];
  // O_NONBLOCK ends this loop once the pipe is empty; several waiting bytes give one emission.
  while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
  }
  emit terminationRequested();
}

}  // namespace lyran
