// Fuzzes the position file parser with whole LYRAN95.POS texts: the text the program's
// own writer makes from the positions read parses back to them unchanged, and a key
// without a line keeps its start value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "check.h"
#include "core/position_file.h"

using namespace lyran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Positions first = ParsePositionFile(bytes, Positions{});

  const Positions second = ParsePositionFile(PositionFileText(first), Positions{});
  LYRAN_FUZZ_CHECK(second == first);
  const Positions start{1, 2, 3, 4, 5};
  const Positions kept = ParsePositionFile(bytes, start);
  if (bytes.find("MANHPOS=") == std::string_view::npos) LYRAN_FUZZ_CHECK(kept.MANHPOS == 1);
  if (bytes.find("VIWSIZE=") == std::string_view::npos) LYRAN_FUZZ_CHECK(kept.VIWSIZE == 5);
  return 0;
}
