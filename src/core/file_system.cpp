#include "core/file_system.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/cp932.h"

namespace lyran {
namespace fs = std::filesystem;
namespace {

// "ファイル「path」を開けません: reason", in the words the rest of the program speaks.
std::runtime_error FileError(const char* object, const char* failure, const std::string& cp932Path,
                             const std::string& reason) {
  return std::runtime_error(std::string(object) + "「" + Cp932ToUtf8(cp932Path) + "」" + failure + ": " + reason);
}
std::runtime_error FileError(const char* object, const char* failure, const std::string& cp932Path, int error) {
  return FileError(object, failure, cp932Path, SystemErrorText(error));
}

// The reason given for a directory, a pipe, a socket or a device in a file's place.
std::string NotRegularText(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? SystemErrorText(EISDIR) : "通常のファイルではありません";
}

bool EndsWithNoCase(const std::string& name, const std::string& tail) {
  if (name.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(name[name.size() - tail.size() + i]);
    unsigned char b = static_cast<unsigned char>(tail[i]);
    if (std::toupper(a) != std::toupper(b)) return false;
  }
  return true;
}

}  // namespace

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT: return "見つかりません";
    case EACCES:
    case EPERM: return "アクセスが許可されていません";
    case EISDIR: return "ディレクトリです";
    case ENOTDIR: return "途中にディレクトリでないものがあります";
    case ENAMETOOLONG: return "名前が長すぎます";
    case ENOSPC: return "ディスクに空きがありません";
    case EDQUOT: return "ディスクの割り当てを超えました";
    case EROFS: return "読み出し専用のファイルシステムです";
    case EIO: return "入出力エラーです";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ELOOP: return "シンボリックリンクが循環しています";
    case EBUSY: return "使用中です";
    case EFBIG: return "ファイルの大きさの上限を超えます";
    default: return "システムエラー " + std::to_string(error) + " (" + std::strerror(error) + ")";
  }
}

fs::path FsPath(const std::string& cp932Path) { return fs::path(Cp932ToUtf8(cp932Path)); }

std::optional<std::string> Cp932Name(const fs::path& fsPath) { return Utf8ToCp932(fsPath.string()); }

bool FileExists(const std::string& cp932Path) {
  std::error_code ec;
  return !cp932Path.empty() && fs::is_regular_file(FsPath(cp932Path), ec);
}

bool DirectoryExists(const std::string& cp932Path) {
  std::error_code ec;
  return !cp932Path.empty() && fs::is_directory(FsPath(cp932Path), ec);
}

bool SomethingAt(const std::string& cp932Path) {
  std::error_code ec;
  return !cp932Path.empty() && fs::exists(FsPath(cp932Path), ec);
}

namespace {

FileReadError ReadError(const char* failure, const std::string& cp932Path, std::string reason) {
  return FileReadError("ファイル「" + Cp932ToUtf8(cp932Path) + "」" + failure + ": " + reason, reason);
}
FileReadError ReadError(const char* failure, const std::string& cp932Path, int error) {
  return ReadError(failure, cp932Path, SystemErrorText(error));
}

// A regular file opened for reading, never waiting on what lies at the path: the type is
// looked at before the open (a device is not even opened) and again after it (the name
// may have changed in between); O_NONBLOCK keeps the open of a pipe from waiting for a
// writer. Closed when it goes.
class RegularFile {
 public:
  explicit RegularFile(const std::string& cp932Path) : path_(cp932Path) {
    const fs::path on = FsPath(cp932Path);
    struct stat before;
    if (::stat(on.c_str(), &before) != 0) throw ReadError("を開けません", path_, errno);
    Require(before);
    fd_ = ::open(on.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw ReadError("を開けません", path_, errno);
    if (::fstat(fd_, &info_) != 0) {
      const int error = errno;
      ::close(fd_);
      throw ReadError("を読み込めません", path_, error);
    }
    try {
      Require(info_);
    } catch (...) {
      ::close(fd_);
      throw;
    }
  }
  ~RegularFile() { ::close(fd_); }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // The size the file system gives; 0 may hide content, as on some virtual file systems.
  std::size_t Size() const { return static_cast<std::size_t>(info_.st_size); }
  // Hands the bytes from the start to `piece` in blocks of at most `block` until it
  // returns false, `count` bytes have gone, or the file ends.
  void Read(std::size_t count, std::size_t block, const std::function<bool(std::string_view)>& piece) {
    std::vector<char> buffer(std::min(block, std::max<std::size_t>(count, 1)));
    std::size_t done = 0;
    // With the size known the read that would only find the end is left out.
    while (done < count && (Size() == 0 || done < Size())) {
      ssize_t n = ::read(fd_, buffer.data(), std::min(buffer.size(), count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw ReadError("を読み込めません", path_, errno);
      if (n == 0 || !piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return;
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  void Require(const struct stat& info) const {
    if (!S_ISREG(info.st_mode)) throw ReadError("を読み込めません", path_, NotRegularText(info));
  }

  const std::string& path_;
  int fd_ = -1;
  struct stat info_ {};
};

std::string ReadUpTo(RegularFile& file, std::size_t count) {
  std::string data;
  // A file read whole is held in a buffer of its own size, not one grown by doubling.
  if (file.Size() > 0) data.reserve(std::min(count, file.Size()));
  file.Read(count, 65536, [&data](std::string_view piece) {
    data.append(piece);
    return true;
  });
  return data;
}

}  // namespace

std::string ReadFirstBytes(const std::string& cp932Path, std::size_t count) {
  RegularFile file(cp932Path);
  return ReadUpTo(file, count);
}

std::string ReadWholeFile(const std::string& cp932Path) {
  return ReadFirstBytes(cp932Path, static_cast<std::size_t>(-1));
}

std::optional<std::string> ReadWholeFileUpTo(const std::string& cp932Path, std::size_t maxBytes) {
  RegularFile file(cp932Path);
  if (file.Size() > maxBytes) return std::nullopt;
  std::string data = ReadUpTo(file, maxBytes == static_cast<std::size_t>(-1) ? maxBytes : maxBytes + 1);
  if (data.size() > maxBytes) return std::nullopt;   // it grew, or its size was not told
  return data;
}

void ReadFilePieces(const std::string& cp932Path, const std::function<bool(std::string_view)>& piece) {
  RegularFile file(cp932Path);
  file.Read(static_cast<std::size_t>(-1), 512, piece);
}

void RefuseToWriteUnreadFile(const char* object, const std::string& cp932Path, const std::string& reason) {
  throw UnreadFileKept(std::string(object) + "「" + Cp932ToUtf8(cp932Path) + "」は読み込めなかったので、書き込みません: " +
                       reason);
}

namespace {

// Beyond this many links in a row the system itself gives up (ELOOP).
constexpr int kMaxLinkLevels = 40;

// The place a path names once every symbolic link at its end is followed: the path itself
// when it is no link, the place a link to nothing names. A relative link is taken from
// the link's own directory, as the system takes it; nothing is cut lexically, so that
// ".." keeps the meaning the system gives it.
fs::path LinkTarget(const std::string& cp932Path) {
  fs::path at = FsPath(cp932Path);
  for (int level = 0;; ++level) {
    struct stat info;
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    if (level == kMaxLinkLevels) throw FileError("ファイル", "を置き換えられません", cp932Path, ELOOP);
    std::error_code ec;
    fs::path next = fs::read_symlink(at, ec);
    if (ec) throw FileError("ファイル", "を置き換えられません", cp932Path, ec.value());
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

fs::path NewFileBeside(const fs::path& target) {
  fs::path temp = target;
  temp += ".new~";
  return temp;
}

}  // namespace

void WriteFileReplacing(const std::string& cp932Path, const std::string& bytes) {
  const fs::path target = LinkTarget(cp932Path);
  const fs::path temp = NewFileBeside(target);
  // O_NONBLOCK: a pipe of that name without a reader fails the save instead of holding it.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) throw FileError("ファイル", "を作成できません", cp932Path, errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(temp.c_str());
      throw FileError("ファイル", "に書き込めません", cp932Path, error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    throw FileError("ファイル", "に書き込めません", cp932Path, error);
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    throw FileError("ファイル", "を置き換えられません", cp932Path, error);
  }
}

void RemoveLeftNewFile(const std::string& cp932Path) {
  fs::path target;
  try {
    target = LinkTarget(cp932Path);
  } catch (const std::runtime_error&) {
    return;   // a loop of links: no save could have left anything
  }
  struct stat info;
  if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const fs::path temp = NewFileBeside(target);
  if (::lstat(temp.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  ::unlink(temp.c_str());
}

void AppendToFile(const std::string& cp932Path, const std::string& bytes) {
  fs::path target = FsPath(cp932Path);
  // As the readers do: what is there must be a regular file, and the open never waits
  // (a pipe without a reader would hold it).
  struct stat info;
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    throw FileError("ファイル", "を追記用に開けません", cp932Path, NotRegularText(info));
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) throw FileError("ファイル", "を追記用に開けません", cp932Path, errno);
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileError("ファイル", "を追記用に開けません", cp932Path, NotRegularText(info));
  }
  off_t oldSize = ::lseek(fd, 0, SEEK_END);
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error != 0 && oldSize >= 0) {
    // Back to the old end; should that fail too, the error below still tells the user.
    int cut = ::ftruncate(fd, oldSize);
    (void)cut;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw FileError("ファイル", "に追記できません", cp932Path, error);
}

DirectoryListing ListFilesWithExtension(const std::string& cp932Dir, const std::string& extension) {
  DirectoryListing listing;
  std::error_code ec;
  fs::directory_iterator it(FsPath(cp932Dir), ec);
  if (ec) throw FileError("ディレクトリ", "を読み込めません", cp932Dir, ec.value());
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    std::string utf8 = entry.path().filename().string();
    if (!EndsWithNoCase(utf8, extension)) continue;
    if (auto name = Utf8ToCp932(utf8)) listing.names.push_back(*name);
    else listing.unnamed.push_back(utf8);
  }
  if (ec) throw FileError("ディレクトリ", "を読み込めません", cp932Dir, ec.value());
  return listing;
}

}  // namespace lyran
