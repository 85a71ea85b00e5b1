// A file operation that must never wait on what lies in a file's place (a FIFO that no
// one writes or reads): it runs on a thread of its own, and should it still run after a
// few seconds each FIFO gets a reader and, for a moment, a writer, which lets an open()
// or read() stuck on it go on, so that a regression fails the test instead of hanging
// it. Header-only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace lyran::test {

// True when `operation` came back by itself.
inline bool ReturnsWithoutWaiting(const std::function<void()>& operation, const std::vector<std::string>& fifos) {
  std::future<void> done = std::async(std::launch::async, operation);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    done.get();
    return true;
  }
  // The readers stay open until the operation has ended, so that a writer let go never
  // writes into a pipe without a reader.
  std::vector<int> readers;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) {
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      if (reader >= 0) readers.push_back(reader);
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
  }
  for (int reader : readers) ::close(reader);
  done.get();
  return false;
}

}  // namespace lyran::test
