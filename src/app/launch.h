// The start of main(), before the QApplication: --help and --version print and end the
// program at once (no bar, no display, no hand-over to a running copy), as does
// --measure-loudness once it has levelled its list; and the Qt platform is chosen from
// the session. Main thread, before anything of Qt.
#pragma once

#include <optional>

namespace lyran {

// The exit status when the program ends here; nullopt when the bar is to start.
std::optional<int> PrepareLaunch(int argc, char** argv);

}  // namespace lyran
