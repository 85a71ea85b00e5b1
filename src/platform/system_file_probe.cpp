/*
 * Answers each test afresh from the disk; access checks execute permission for the process's real
 * user.
 */
#include "platform/system_file_probe.h"

#include <unistd.h>

#include "core/file_system.h"

namespace lyran {

bool SystemFileProbe::Exists(const std::string& path) { return FileExists(path); }

bool SystemFileProbe::IsExecutable(const std::string& path) {
  return FileExists(path) && ::access(FsPath(path).c_str(), X_OK) == 0;
}

}  // namespace lyran
