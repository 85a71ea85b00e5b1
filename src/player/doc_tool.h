// RunDocTool: shows a song's text document in the user's document tool (EDTPATH, else
// the desktop's opener xdg-open). The tool is started detached and never waited for,
// and nothing passes through a shell: the command is split into words and the document
// path goes in as one whole word. UI thread.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"

namespace lyran {

// Starts outside programs that the program does not wait for.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // words[0] is the program, the rest its arguments, all CP932. Returns at once; false
  // when the program could not be started.
  virtual bool StartDetached(const std::vector<std::string>& words) = 0;
};

inline constexpr const char* kDefaultDocTool = "xdg-open";

// Splits a command at blanks; double quotes group blanks into a word and are dropped.
std::vector<std::string> SplitCommandWords(const std::string& command);
// The document tool's words for a document: EDTPATH's words (xdg-open when it has
// none), then the document path.
std::vector<std::string> DocToolCommand(const std::string& edtpath, const std::string& document);
// Starts the document tool on the document; whether it started is not looked at, as the
// tool itself tells the user about a document it cannot open.
void RunDocTool(const Settings& settings, Launcher& launcher, const std::string& document);

}  // namespace lyran
