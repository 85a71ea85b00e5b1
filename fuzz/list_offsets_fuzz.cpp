// Fuzzes the writing of measured offsets into a list file's bytes: with no offset the
// bytes come back as they were; with one for every song the file lists the same songs,
// each line still one the loader takes, and a second pass changes nothing more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "playlist/list_offsets.h"

using namespace lyran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int offset = data[0] % 11 - 5;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto none = [](std::string_view) -> std::optional<int> { return std::nullopt; };
  const auto every = [offset](std::string_view) -> std::optional<int> { return offset; };
  LYRAN_FUZZ_CHECK(WithAutoVolumes(bytes, none) == bytes);
  const std::string levelled = WithAutoVolumes(bytes, every);
  LYRAN_FUZZ_CHECK(ListFileSongPaths(levelled) == ListFileSongPaths(bytes));
  LYRAN_FUZZ_CHECK(WithAutoVolumes(levelled, every) == levelled);
  return 0;
}
