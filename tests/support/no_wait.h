// A read that must never wait on what lies in a file's place (a FIFO that no one writes):
// it runs on a thread of its own, and should it still run after a few seconds the FIFOs
// are opened for writing and closed again, which lets a reader stuck in open() or read()
// go on, so that a regression fails the test instead of hanging it. Header-only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace lyran::test {

// True when `read` came back by itself.
inline bool ReturnsWithoutWaiting(const std::function<void()>& read, const std::vector<std::string>& fifos) {
  std::future<void> done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    done.get();
    return true;
  }
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  done.get();
  return false;
}

}  // namespace lyran::test
