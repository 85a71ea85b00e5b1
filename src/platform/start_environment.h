// What the program learns from its surroundings at start: the program directory
// (LYRAN95_HOME, or the executable's directory) and the command-line parameters, both as
// the program's CP932 texts. UI thread, after the application object exists.
#pragma once

#include <string>
#include <vector>

namespace lyran {

// The program directory, absolute and ending in "/". LYRAN95_HOME wins when set and not
// empty; it need not exist (the program then runs on its defaults).
std::string ProgramDirectory();

// The command-line parameters after the program's name. A parameter without a CP932
// form cannot name a directory of the program; it is reported on stderr and passed on
// empty, so that its list stays in the program directory.
std::vector<std::string> CommandLineParameters();

}  // namespace lyran
