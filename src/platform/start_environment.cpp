/*
 * Turns the process's surroundings (environment variables, the executable's place, the arguments)
 * into CP932 directory texts and into songs and play list directories. Nothing is cached: the
 * three command line functions without parameters each split the arguments again, and they agree
 * only while the current directory and the files named stay as they are. Problems go to stderr and
 * the caller still gets a value.
 */
#include "platform/start_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

// A directory without a CP932 form still gives a text, never a crash: its files then
// cannot be found and the program runs on its defaults.
std::string Cp932Directory(const QString& dir) {
  // A relative path is taken from the current directory, and cleanPath folds it: "/opt/x/../y/"
  // becomes "/opt/y".
  std::string utf8 = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()).toStdString();
  std::optional<std::string> cp932 = Cp932Name(std::filesystem::path(utf8));
  if (!cp932) {
    std::fprintf(stderr, "lyran95: ディレクトリ %s の名前はシフトJISで表せません\n", utf8.c_str());
    cp932 = Sjis(utf8);
  }
  // cleanPath leaves a final slash only on the root, so "/opt/y" gains one here and "/" stays as
  // it is.
  if (cp932->empty() || cp932->back() != '/') *cp932 += '/';
  return *cp932;
}

bool RunsFromBuildTree() {
  return QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CMakeCache.txt")));
}

QString UserConfigDirectory() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::home().filePath(QStringLiteral(".config"));
  return QDir(base).filePath(QStringLiteral("lyran95"));
}

// The user's own directory: its parents as the system makes them, the directory itself
// readable by the user alone. One that exists keeps the permissions it has.
void MakeUserDirectory(const QString& dir) {
  if (QFileInfo(dir).isDir()) return;
  // mkpath makes only the parents; used on the directory itself, it would create it with the
  // default permissions and the 0700 below would come too late.
  QDir().mkpath(QFileInfo(dir).absolutePath());
  // A mkdir that fails because another process has just made the directory counts as success.
  if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && !QFileInfo(dir).isDir()) {
    std::fprintf(stderr, "lyran95: ディレクトリ %s を作成できません\n", qPrintable(dir));
  }
}

bool IsSongParameter(const QString& parameter, const QFileInfo& info) {
  // What exists is judged by its kind, so a directory called "set.mid" is no song; the ending
  // decides only for names not found.
  if (info.exists()) return !info.isDir();
  return parameter.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
         parameter.endsWith(QLatin1String(".midi"), Qt::CaseInsensitive);
}

enum class ProgramDirKind { Home, BuildTree, UserConfig };

ProgramDirKind ProgramDirectoryKind() {
  // The order is the precedence: LYRAN95_HOME wins even for a program run from its build tree.
  if (!qEnvironmentVariable("LYRAN95_HOME").isEmpty()) return ProgramDirKind::Home;
  if (RunsFromBuildTree()) return ProgramDirKind::BuildTree;
  return ProgramDirKind::UserConfig;
}

StartParameters CommandLine() {
  return SplitStartParameters(QCoreApplication::arguments().mid(1), QDir::currentPath());
}

}  // namespace

std::string ProgramDirectory() {
  switch (ProgramDirectoryKind()) {
    case ProgramDirKind::Home:
      return Cp932Directory(qEnvironmentVariable("LYRAN95_HOME"));
    case ProgramDirKind::BuildTree:
      return Cp932Directory(QCoreApplication::applicationDirPath());
    case ProgramDirKind::UserConfig:
      break;
  }
  const QString dir = UserConfigDirectory();
  MakeUserDirectory(dir);
  return Cp932Directory(dir);
}

std::string ShippedFilesDirectory() {
  const QString exeDir = QCoreApplication::applicationDirPath();
  // LYRAN95_HOME has no say here, so moving the program directory leaves the shipped files where
  // they are.
  if (RunsFromBuildTree()) return Cp932Directory(exeDir);
  return Cp932Directory(QDir(exeDir).filePath(QStringLiteral(LYRAN95_DATA_FROM_BIN)));
}

StartParameters SplitStartParameters(const QStringList& parameters, const QString& workingDirectory) {
  StartParameters split;
  const QDir cwd(workingDirectory);
  for (const QString& parameter : parameters) {
    const QFileInfo info(cwd, parameter);
    // With "/home/u" as working directory, "a.mid", "" and "list" (a directory) give the song
    // "/home/u/a.mid" and the directories "" and "list"; the empty one is kept as a place holder.
    if (!parameter.isEmpty() && IsSongParameter(parameter, info)) {
      split.songs.push_back(QDir::cleanPath(info.absoluteFilePath()));
    } else {
      split.directories.push_back(parameter);
    }
  }
  return split;
}

std::vector<std::string> CommandLineParameters() {
  std::vector<std::string> parameters;
  for (const QString& dir : CommandLine().directories) {
    std::optional<std::string> cp932 = Utf8ToCp932(dir.toStdString());
    if (!cp932) std::fprintf(stderr, "lyran95: 引数 %s はシフトJISで表せません\n", qPrintable(dir));
    // The empty text holds the place; leaving it out would move the directories after it one
    // position forward.
    parameters.push_back(cp932.value_or(std::string()));
  }
  return parameters;
}

QString CommandLineSong() {
  const QStringList songs = CommandLine().songs;
  for (qsizetype i = 1; i < songs.size(); ++i) {
    std::fprintf(stderr, "lyran95: 再生できるのは一度に一曲です。%s は再生しません\n", qPrintable(songs[i]));
  }
  return songs.isEmpty() ? QString() : songs.first();
}

QString SkippedSongsNote(const QStringList& songs) {
  constexpr qsizetype kNamed = 10;
  const qsizetype skipped = songs.size() - 1;
  if (skipped <= 0) return QString();
  const QString once = QStringLiteral("再生できるのは一度に一曲です。");
  if (skipped == 1) return once + QStringLiteral("%1 は再生しません").arg(songs[1]);
  QString note = once + QStringLiteral("次の %1 曲は再生しません:").arg(skipped);
  // Index 0 is the song that plays, so the named ones are 1 to 10. With 13 songs, 12 are skipped,
  // ten are named and the last line counts the other 2.
  for (qsizetype i = 1; i < songs.size() && i <= kNamed; ++i) note += QLatin1Char('\n') + songs[i];
  if (skipped > kNamed) note += QStringLiteral("\nほか %1 曲").arg(skipped - kNamed);
  return note;
}

QString CommandLineSkippedSongsNote() { return SkippedSongsNote(CommandLine().songs); }

}  // namespace lyran
