// Things that may lie in a file's place instead of a regular file, made for a test, and
// a file size limit as a full disk would set one. Header-only; the test's own thread.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace lyran::test {

enum class OddKind { Fifo, Directory, Socket };

inline const char* OddKindName(OddKind kind) {
  switch (kind) {
    case OddKind::Fifo: return "FIFO";
    case OddKind::Directory: return "directory";
    case OddKind::Socket: return "socket";
  }
  return "?";
}

// Makes the thing at `path` (its directory must be there); a socket is left bound but
// unlistened, as one whose program has ended.
inline void MakeOdd(OddKind kind, const std::string& path) {
  switch (kind) {
    case OddKind::Fifo:
      if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
      return;
    case OddKind::Directory:
      std::filesystem::create_directory(path);
      return;
    case OddKind::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) ::close(fd);
      if (!bound) throw std::runtime_error("bind " + path);
      return;
    }
  }
}

// Files may grow only to a set size while it lives; past it a write fails with EFBIG, as
// it does in the program, which SIGXFSZ does not end.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace lyran::test
