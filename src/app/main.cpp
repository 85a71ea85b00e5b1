#include <QApplication>

#include "app/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lyran::Program program(app);
  return program.Run();
}
