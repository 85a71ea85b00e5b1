#include <QApplication>

#include "app/program.h"
#include "ui/qt_message_filter.h"
#include "ui/qt_translation.h"

int main(int argc, char** argv) {
  lyran::QuietenStaleAccessibilityQuestions();
  QApplication app(argc, argv);
  lyran::InstallQtJapanese(app);
  lyran::Program program(app);
  return program.Run();
}
