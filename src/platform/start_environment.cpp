#include "platform/start_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

// A directory without a CP932 form still gives a text, never a crash: its files then
// cannot be found and the program runs on its defaults.
std::string Cp932Directory(const QString& dir) {
  std::string utf8 = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()).toStdString();
  std::optional<std::string> cp932 = Cp932Name(std::filesystem::path(utf8));
  if (!cp932) {
    std::fprintf(stderr, "lyran95: ディレクトリ %s の名前はシフトJISで表せません\n", utf8.c_str());
    cp932 = Sjis(utf8);
  }
  if (cp932->empty() || cp932->back() != '/') *cp932 += '/';
  return *cp932;
}

}  // namespace

std::string ProgramDirectory() {
  const QString home = qEnvironmentVariable("LYRAN95_HOME");
  return Cp932Directory(home.isEmpty() ? QCoreApplication::applicationDirPath() : home);
}

std::vector<std::string> CommandLineParameters() {
  std::vector<std::string> parameters;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    std::optional<std::string> cp932 = Utf8ToCp932(args[i].toStdString());
    if (!cp932) std::fprintf(stderr, "lyran95: 引数 %s はシフトJISで表せません\n", qPrintable(args[i]));
    parameters.push_back(cp932.value_or(std::string()));
  }
  return parameters;
}

}  // namespace lyran
