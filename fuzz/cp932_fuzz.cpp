// Fuzzes the CP932 conversions and the separator search. Display text is always valid
// UTF-8; a text that went from CP932 to UTF-8 and back converts to the same UTF-8 again;
// a UTF-8 name that has a CP932 form comes back from it unchanged, so that a file named
// by it can be opened again; a separator is found only on a character of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "core/cp932.h"

using namespace lyran;

namespace {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
    else return false;
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

bool OnCharacter(std::string_view text, std::size_t pos) {
  std::size_t i = 0;
  while (i < pos) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return i == pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as CP932 text.
  const std::string shown = Cp932ToUtf8(bytes);
  LYRAN_FUZZ_CHECK(IsUtf8(shown));
  if (shown.find("\xEF\xBF\xBD") == std::string::npos) {
    std::optional<std::string> back = Utf8ToCp932(shown);
    LYRAN_FUZZ_CHECK(back.has_value());
    LYRAN_FUZZ_CHECK(Cp932ToUtf8(*back) == shown);
  }
  LYRAN_FUZZ_CHECK(ShortString(bytes).size() == std::min(bytes.size(), kShortStringMax));
  if (!bytes.empty()) {
    const char separator = bytes[0];
    std::size_t first = FindSeparator(bytes, separator, size / 2);
    if (first != std::string_view::npos)
      LYRAN_FUZZ_CHECK(first >= size / 2 && bytes[first] == separator && OnCharacter(bytes, first));
    std::size_t last = FindLastSeparator(bytes, separator);
    LYRAN_FUZZ_CHECK(last != std::string_view::npos && bytes[last] == separator && OnCharacter(bytes, last));
  }

  // The bytes as UTF-8 text (a name on disk, a literal).
  if (std::optional<std::string> cp932 = Utf8ToCp932(bytes)) LYRAN_FUZZ_CHECK(Cp932ToUtf8(*cp932) == bytes);
  (void)Sjis(bytes);
  return 0;
}
