#include "core/file_system.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cp932.h"

namespace lyran {
namespace fs = std::filesystem;
namespace {

// "ファイル「path」を開けません: reason", in the words the rest of the program speaks.
std::runtime_error FileError(const char* object, const char* failure, const std::string& cp932Path, int error) {
  return std::runtime_error(std::string(object) + "「" + Cp932ToUtf8(cp932Path) + "」" + failure + ": " +
                            SystemErrorText(error));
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

std::string ReadFirstBytes(const std::string& cp932Path, std::size_t count) {
  std::FILE* f = std::fopen(FsPath(cp932Path).c_str(), "rb");
  if (!f) throw FileError("ファイル", "を開けません", cp932Path, errno);
  std::string data;
  // A file read whole is held in a buffer of its own size, not one grown by doubling.
  struct stat info;
  if (::fstat(::fileno(f), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    data.reserve(std::min(count, static_cast<std::size_t>(info.st_size)));
  char buffer[65536];
  while (data.size() < count) {
    std::size_t want = std::min(sizeof buffer, count - data.size());
    std::size_t got = std::fread(buffer, 1, want, f);
    data.append(buffer, got);
    if (got < want) break;
  }
  bool failed = std::ferror(f);
  int error = errno;
  std::fclose(f);
  if (failed) throw FileError("ファイル", "を読み込めません", cp932Path, error);
  return data;
}

void ReadFilePieces(const std::string& cp932Path, const std::function<bool(std::string_view)>& piece) {
  // O_NONBLOCK: opening a pipe must not wait for a writer that never comes.
  int fd = ::open(FsPath(cp932Path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError("ファイル", "を開けません", cp932Path, errno);
  struct stat info;
  int error = 0;
  if (::fstat(fd, &info) != 0) error = errno;
  else if (S_ISDIR(info.st_mode)) error = EISDIR;
  if (error == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw std::runtime_error("ファイル「" + Cp932ToUtf8(cp932Path) + "」を読み込めません: 通常のファイルではありません");
  }
  char buffer[512];
  off_t done = 0;
  // With the size known the read that would only find the end is left out (a size of 0
  // may hide content, as on some virtual file systems, so that file is read to its end).
  while (error == 0 && (info.st_size == 0 || done < info.st_size)) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0 || !piece(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    done += n;
  }
  ::close(fd);
  if (error != 0) throw FileError("ファイル", "を読み込めません", cp932Path, error);
}

std::string ReadWholeFile(const std::string& cp932Path) {
  return ReadFirstBytes(cp932Path, static_cast<std::size_t>(-1));
}

void WriteFileReplacing(const std::string& cp932Path, const std::string& bytes) {
  fs::path target = FsPath(cp932Path);
  fs::path temp = target;
  temp += ".new~";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

void AppendToFile(const std::string& cp932Path, const std::string& bytes) {
  fs::path target = FsPath(cp932Path);
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError("ファイル", "を追記用に開けません", cp932Path, errno);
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
