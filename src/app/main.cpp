#include <QApplication>

#include "app/launch.h"
#include "app/program.h"
#include "platform/file_size_signal.h"
#include "platform/fluid_driver_sink.h"
#include "ui/qt_message_filter.h"
#include "ui/qt_translation.h"

int main(int argc, char** argv) {
  // --help and --version end here; the Qt platform is chosen before Qt starts.
  if (const auto status = lyran::PrepareLaunch(argc, argv)) return *status;
  // A write past the file size limit fails and is reported instead of ending the program.
  lyran::CatchFileSizeSignal();
  lyran::QuietenStaleAccessibilityQuestions();
  lyran::NameStreamsAfterTheProgram();
  QApplication app(argc, argv);
  lyran::InstallQtJapanese(app);
  lyran::Program program(app);
  return program.Run();
}
