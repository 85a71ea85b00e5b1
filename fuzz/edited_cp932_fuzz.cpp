// Fuzzes the edit fields' way back to CP932 with a list text (any bytes) and an edit of
// its display: a part of it replaced by other text. A field left as shown gives back its
// bytes; any edit gives a text that shows one character for each character of the field
// (a character without CP932 form as "?"), and in a field of whole characters the ones
// before the edit keep their bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "core/cp932.h"
#include "core/edited_cp932.h"

using namespace lyran;

namespace {

std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The nearest place at or before `at` where a UTF-8 character begins.
std::size_t CharacterStart(std::string_view utf8, std::size_t at) {
  at = std::min(at, utf8.size());
  while (at > 0 && at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t split = data[0] % (input.size() + 1);
  const std::string shown(input.substr(0, split));
  const std::string typed = Cp932ToUtf8(input.substr(split));

  const std::string display = Cp932ToUtf8(shown);
  LYRAN_FUZZ_CHECK(EditedCp932(shown, display) == shown);

  std::size_t from = CharacterStart(display, data[1] % (display.size() + 1));
  std::size_t to = CharacterStart(display, data[2] % (display.size() + 1));
  if (from > to) std::swap(from, to);
  const std::string edited = display.substr(0, from) + typed + display.substr(to);
  const std::string back = EditedCp932(shown, edited);
  LYRAN_FUZZ_CHECK(CodePoints(Cp932ToUtf8(back)) == CodePoints(edited));
  // A field of whole characters only: what was left before the edit keeps its bytes.
  if (shown.size() <= 64 && display.find("\xEF\xBF\xBD") == std::string::npos) {
    for (std::size_t k = 0; k <= shown.size(); ++k) {
      if (Cp932ToUtf8(shown.substr(0, k)) != display.substr(0, from)) continue;
      LYRAN_FUZZ_CHECK(back.starts_with(shown.substr(0, k)));
      break;
    }
  }
  return 0;
}
