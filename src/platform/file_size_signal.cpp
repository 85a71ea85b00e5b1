#include "platform/file_size_signal.h"

#include <signal.h>

namespace lyran {
namespace {

// Nothing to do: the write that went past the limit reports EFBIG itself.
void FileSizeLimitReached(int) {}

}  // namespace

void CatchFileSizeSignal() {
  struct sigaction action {};
  action.sa_handler = FileSizeLimitReached;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace lyran
