// SpawnRunner: the real ProgramRunner. A program starts without a shell (posix_spawn,
// the words as its argument vector, UTF-8 as the file system holds them) in a session
// of its own, with stdin on /dev/null and none of the program's other files open.
// One thread per running program waits for its end and posts the report through the
// poster, which runs a function later on the UI thread and must accept posts from any
// thread. Start and the destructor run on the UI thread. The destructor, at the
// program's end, ends every program still running (its whole process group) and waits
// for none; reports not yet delivered are dropped.
#pragma once

#include <functional>
#include <memory>

#include "convert/convert_ports.h"

namespace lyran {

class SpawnRunner final : public ProgramRunner {
 public:
  using Poster = std::function<void(std::function<void()>)>;

  explicit SpawnRunner(Poster post);
  ~SpawnRunner() override;
  SpawnRunner(const SpawnRunner&) = delete;
  SpawnRunner& operator=(const SpawnRunner&) = delete;

  bool Start(const std::vector<std::string>& words, EndHandler onEnd) override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace lyran
