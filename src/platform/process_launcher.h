// ProcessLauncher: the real Launcher, starting programs detached with QProcess (fork
// and exec, no shell); CP932 words become UTF-8 as the file system holds them. UI thread.
#pragma once

#include "player/doc_tool.h"

namespace lyran {

class ProcessLauncher : public Launcher {
 public:
  bool StartDetached(const std::vector<std::string>& words) override;
};

}  // namespace lyran
