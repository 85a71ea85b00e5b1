#include <QApplication>
#include <csignal>

#include "app/program.h"

int main(int argc, char** argv) {
  // Past the file size limit (ulimit -f) a write then fails with EFBIG and takes the
  // ordinary error path (the message, the old file whole) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  lyran::Program program(app);
  return program.Run();
}
