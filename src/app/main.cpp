#include <QApplication>

#include "app/program.h"
#include "platform/file_size_signal.h"
#include "platform/fluid_driver_sink.h"

int main(int argc, char** argv) {
  // A write past the file size limit fails and is reported instead of ending the program.
  lyran::CatchFileSizeSignal();
  lyran::NameStreamsAfterTheProgram();
  QApplication app(argc, argv);
  lyran::Program program(app);
  return program.Run();
}
