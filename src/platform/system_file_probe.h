// SystemFileProbe: the file tests of a conversion on the real file system, the CP932
// paths converted to the names on disk. UI thread.
#pragma once

#include "convert/convert_ports.h"

namespace lyran {

class SystemFileProbe : public FileProbe {
 public:
  bool Exists(const std::string& path) override;
  bool IsExecutable(const std::string& path) override;
};

}  // namespace lyran
