#include "core/cp932.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace lyran {
namespace {

// One iconv conversion. `lossy` replaces what cannot be converted with `replacement`
// and goes on; otherwise the first such byte makes the whole conversion fail.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   bool lossy, std::string_view replacement,
                                   std::size_t badStep) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: CP932 の変換が使えません");
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char buffer[1024];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (!lossy) {
      iconv_close(cd);
      return std::nullopt;
    }
    // EILSEQ or EINVAL (a character cut at the end): skip the bad unit and mark it.
    out.append(replacement);
    std::size_t step = std::min(left, badStep);
    src += step;
    left -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buffer;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buffer, static_cast<std::size_t>(dst - buffer));
  iconv_close(cd);
  return out;
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// ASCII reads the same in CP932 and UTF-8; most paths are nothing else.
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string ShortString(std::string_view text) {
  return std::string(text.substr(0, kShortStringMax));
}

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t FindSeparator(std::string_view text, char separator, std::size_t from) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i >= from && text[i] == separator) return i;
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

std::size_t FindLastSeparator(std::string_view text, char separator) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator) found = i;
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return found;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return *Convert("UTF-8", "CP932", cp932, true, "\xEF\xBF\xBD", 1);
}

std::string Cp932ToMessage(std::string_view cp932) {
  std::string shown;
  for (char c : Cp932ToUtf8(cp932)) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return shown;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::optional<std::string> cp932 = Convert("CP932", "UTF-8", utf8, false, "", 1);
  // Some characters share a CP932 code with another one (WAVE DASH and FULLWIDTH TILDE
  // are both 0x8160, YEN SIGN becomes "\\"): that code names the other character, so a
  // file named with the first could never be opened by its CP932 name.
  if (cp932 && Cp932ToUtf8(*cp932) != utf8) return std::nullopt;
  return cp932;
}

std::string Sjis(std::string_view utf8Literal) {
  if (auto all = Utf8ToCp932(utf8Literal)) return *all;
  std::string out;
  std::size_t i = 0;
  while (i < utf8Literal.size()) {
    std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(utf8Literal[i])), utf8Literal.size() - i);
    auto one = Convert("CP932", "UTF-8", utf8Literal.substr(i, n), false, "", 1);
    out += one ? *one : std::string("?");
    i += n;
  }
  return out;
}

}  // namespace lyran
