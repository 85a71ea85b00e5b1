#include "core/edited_cp932.h"

#include <vector>

#include "core/cp932.h"

namespace lyran {
namespace {

// One character of a CP932 text as the field shows it: its bytes and their UTF-8.
struct Unit {
  std::string_view bytes;
  std::string utf8;
};

bool HasReplacement(std::string_view utf8) { return utf8.find("\xEF\xBF\xBD") != std::string_view::npos; }

// The text cut into characters the way the whole conversion reads it: a lead byte with
// its trail byte when the pair is a character, otherwise the byte alone.
std::vector<Unit> Units(std::string_view cp932) {
  std::vector<Unit> units;
  std::size_t i = 0;
  while (i < cp932.size()) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    if (IsLeadByte(byte) && i + 1 < cp932.size()) {
      std::string pair = Cp932ToUtf8(cp932.substr(i, 2));
      if (!HasReplacement(pair)) {
        units.push_back({cp932.substr(i, 2), std::move(pair)});
        i += 2;
        continue;
      }
    }
    units.push_back({cp932.substr(i, 1), Cp932ToUtf8(cp932.substr(i, 1))});
    ++i;
  }
  return units;
}

std::string Bytes(const std::vector<Unit>& units, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) out += units[k].bytes;
  return out;
}

std::string Shown(const std::vector<Unit>& units, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) out += units[k].utf8;
  return out;
}

}  // namespace

std::string EditedCp932(std::string_view shown, std::string_view edited) {
  const std::string whole = Cp932ToUtf8(shown);
  if (edited == whole) return std::string(shown);
  const std::vector<Unit> units = Units(shown);
  if (Shown(units, 0, units.size()) != whole) return Sjis(edited);   // not cut as the field shows it

  // The unchanged start [0, head) and end [tail, n) in characters; p and q are where
  // they meet the typed text in `edited`.
  const std::size_t n = units.size();
  std::size_t head = 0, p = 0;
  while (head < n && edited.substr(p).starts_with(units[head].utf8)) p += units[head++].utf8.size();
  std::size_t tail = n, q = edited.size();
  while (tail > head && q - p >= units[tail - 1].utf8.size() &&
         edited.substr(0, q).ends_with(units[tail - 1].utf8))
    q -= units[--tail].utf8.size();

  // A kept byte that is no character of its own could join the typed text into another
  // character: the kept parts shrink until the bytes read back as the field shows them.
  for (;;) {
    const std::string typed = Sjis(edited.substr(p, q - p));
    std::string out = Bytes(units, 0, head) + typed + Bytes(units, tail, n);
    if (Cp932ToUtf8(out) == Shown(units, 0, head) + Cp932ToUtf8(typed) + Shown(units, tail, n)) return out;
    if (head > 0) {
      p -= units[--head].utf8.size();
    } else if (tail < n) {
      q += units[tail++].utf8.size();
    } else {
      return out;
    }
  }
}

}  // namespace lyran
