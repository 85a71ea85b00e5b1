// The file system as the program's CP932 texts see it: paths are CP932 bytes inside the
// program and UTF-8 on disk; a name on disk without a CP932 form is never mangled.
// Standard C++ and iconv only; any thread, though the program calls it on the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lyran {

// The on-disk path of a CP932 path (invalid bytes become U+FFFD, which names no file).
std::filesystem::path FsPath(const std::string& cp932Path);
// The CP932 form of an on-disk name, or nullopt when it has none.
std::optional<std::string> Cp932Name(const std::filesystem::path& fsPath);

// What a system error number means, in Japanese (UTF-8), for the program's error texts.
std::string SystemErrorText(int error);

bool FileExists(const std::string& cp932Path);   // a regular file (or link to one)
bool DirectoryExists(const std::string& cp932Path);
// Anything at all at the path, a link followed (a link to nothing is nothing).
bool SomethingAt(const std::string& cp932Path);

// Why a file could not be read: what() names the file; Reason() alone says why (UTF-8),
// for callers that name the file in words of their own.
class FileReadError : public std::runtime_error {
 public:
  FileReadError(const std::string& what, std::string reason) : std::runtime_error(what), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// The readers take regular files only (a link to one counts) and open them without
// waiting: a directory, a pipe or a device in the file's place is refused at once with
// FileReadError, as is a file that cannot be opened or read.
// The whole file.
std::string ReadWholeFile(const std::string& cp932Path);
// At most `count` first bytes of the file.
std::string ReadFirstBytes(const std::string& cp932Path, std::size_t count);
// The whole file when it holds at most `maxBytes`; nullopt, with nothing read, when it
// holds more.
std::optional<std::string> ReadWholeFileUpTo(const std::string& cp932Path, std::size_t maxBytes);
// Hands the file's bytes from its start, piece by piece, to `piece` until it returns
// false or the file ends.
void ReadFilePieces(const std::string& cp932Path, const std::function<bool(std::string_view)>& piece);

// A save refused because the file it would replace could not be read when the program
// took it in: what the user had in it is kept.
class UnreadFileKept : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Throws UnreadFileKept in the words "<object>「path」は読み込めなかったので、書き込みません:
// <reason>"; `object` and `reason` are UTF-8.
[[noreturn]] void RefuseToWriteUnreadFile(const char* object, const std::string& cp932Path, const std::string& reason);

// Writes a new file beside the file the path names and renames it into place; throws
// std::runtime_error naming the file on failure, leaving any old file whole. A symbolic
// link is followed to its target, every level, so that the link stays a link and the
// new file takes the target's place (a link to nothing gets its target made, as an
// append makes it).
void WriteFileReplacing(const std::string& cp932Path, const std::string& bytes);
// Removes the new file that a replacing write of the path left behind when it was ended
// before its rename (the program killed mid-save): only a regular file of that one name,
// and only while the file itself is there, since otherwise the new file may be the only
// copy. Quiet: whatever cannot be removed stays.
void RemoveLeftNewFile(const std::string& cp932Path);
// Appends to the file, creating it when it is not there; on failure the file is cut back
// to its old length (so it never ends in half a line) and std::runtime_error names it.
void AppendToFile(const std::string& cp932Path, const std::string& bytes);

struct DirectoryListing {
  std::vector<std::string> names;          // CP932 file names, in the order the system gives
  std::vector<std::string> unnamed;        // UTF-8 names that have no CP932 form (skipped)
};
// The regular files of a directory whose names end in `extension` (letter case ignored,
// e.g. ".MID"); throws std::runtime_error when the directory cannot be read.
DirectoryListing ListFilesWithExtension(const std::string& cp932Dir, const std::string& extension);

}  // namespace lyran
