// The fuzz targets' one scratch directory: made once per run with mkdtemp, it holds the
// files a target writes from its input and reads back. Header-only; the fuzzer's thread.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lyran::fuzz {

// The directory as the program holds it: ending in "/". Removed when the run ends.
inline const std::string& ScratchDir() {
  struct Dir {
    Dir() {
      std::string pattern = (std::filesystem::temp_directory_path() / "lyran_fuzz_XXXXXX").string();
      if (!::mkdtemp(pattern.data())) std::abort();
      path = pattern + "/";
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    std::string path;
  };
  static Dir dir;
  return dir.path;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void Remove(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace lyran::fuzz
