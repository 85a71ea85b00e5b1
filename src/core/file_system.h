// The file system as the program's CP932 texts see it: paths are CP932 bytes inside the
// program and UTF-8 on disk; a name on disk without a CP932 form is never mangled.
// Standard C++ and iconv only; any thread, though the program calls it on the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The whole file; throws std::runtime_error with a clear text when it cannot be read.
std::string ReadWholeFile(const std::string& cp932Path);
// At most `count` first bytes of the file; throws like ReadWholeFile.
std::string ReadFirstBytes(const std::string& cp932Path, std::size_t count);
// Hands a regular file's bytes from its start, piece by piece, to `piece` until it
// returns false or the file ends. Anything else (a directory, a pipe, a device) is refused
// without waiting on it. Throws std::runtime_error naming the file when it cannot be read.
void ReadFilePieces(const std::string& cp932Path, const std::function<bool(std::string_view)>& piece);
// Writes a new file beside the target and renames it into place; throws
// std::runtime_error naming the file on failure, leaving any old file whole.
void WriteFileReplacing(const std::string& cp932Path, const std::string& bytes);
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
