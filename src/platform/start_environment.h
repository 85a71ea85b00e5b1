// What the program learns from its surroundings at start: the program directory, the
// directory of the files it ships (the reset signals), and the command line, split into
// the play list directories and a song to play at once. UI thread, after the
// application object exists.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace lyran {

// The program directory, absolute and ending in "/", as a CP932 text:
//   LYRAN95_HOME when set and not empty (it need not exist: the program then runs on its
//   defaults);
//   else the executable's directory when it runs from its build tree (a CMakeCache.txt
//   beside it);
//   else $XDG_CONFIG_HOME/lyran95 (~/.config/lyran95 when XDG_CONFIG_HOME is unset or not
//   absolute), created with user-only permissions when it is missing.
std::string ProgramDirectory();

// Where the shipped files lie, as a CP932 text ending in "/": the executable's
// directory in the build tree, else the installed data directory <prefix>/share/lyran95,
// found from the executable's <prefix>/bin. ProgramDir is searched before it.
std::string ShippedFilesDirectory();

// The command line after the program's name, split: a parameter that names a file (an
// existing file that is not a directory, or a name ending in .mid or .midi) is a song
// to play; every other parameter keeps its place among the play list directories.
struct StartParameters {
  QStringList directories;  // as given
  QStringList songs;        // absolute, in the order given
};
StartParameters SplitStartParameters(const QStringList& parameters, const QString& workingDirectory);

// The play list directories of the command line as CP932 texts. A directory without a
// CP932 form cannot be one of the program's: it is reported on stderr and passed on
// empty, so that its list stays in the program directory.
std::vector<std::string> CommandLineParameters();

// The song of the command line to play at once (absolute, UTF-8), or empty. Only the
// first song plays; the others are reported on stderr.
QString CommandLineSong();

// What the user is told, in a message box, of the songs after the first that do not
// play (a file manager's user has no terminal): empty when there are none; the first
// ten are named.
QString SkippedSongsNote(const QStringList& songs);
QString CommandLineSkippedSongsNote();

}  // namespace lyran
