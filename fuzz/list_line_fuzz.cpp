// Fuzzes the play list line: the split into Title, Path, AutoVolume and PreferenceRank,
// the validity test, the numbers of the fields and the text search of the editor.
// A valid line is exactly its four fields joined by TABs again; a number read from a
// field reads back the same from the text the program writes for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "check.h"
#include "core/cp932.h"
#include "playlist/list_entry.h"

using namespace lyran;

namespace {

std::size_t Tabs(std::string_view line) {
  std::size_t n = 0;
  for (char c : line) n += c == '\t';
  return n;
}

// True when pos begins a character of the CP932 text.
bool OnCharacter(std::string_view text, std::size_t pos) {
  std::size_t i = 0;
  while (i < pos) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return i == pos;
}

void CheckNumber(std::string_view field) {
  std::optional<int> value = ParseDecimal(field);
  if (value) {
    LYRAN_FUZZ_CHECK(ParseDecimal(std::to_string(*value)) == value);
    LYRAN_FUZZ_CHECK(AutoVolumeValue(FormatAutoVolume(*value)) == *value);
    LYRAN_FUZZ_CHECK(AutoVolumeValue(field) == *value);
  } else {
    LYRAN_FUZZ_CHECK(AutoVolumeValue(field) == 0);
  }
  try {
    int rank = PreferenceRankValue(field);
    LYRAN_FUZZ_CHECK(value && rank == *value);
  } catch (const std::runtime_error&) {
    LYRAN_FUZZ_CHECK(!value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A list file's lines are short strings: the loaders cut them to 255 bytes.
  const std::string line = ShortString(input);

  const ListLineFields f = SplitListLine(line);
  const std::size_t tabs = Tabs(line);
  static const int kCount[] = {0, 1, 3, 4, 4};
  LYRAN_FUZZ_CHECK(f.count == kCount[tabs < 4 ? tabs : 4]);
  for (std::string_view field : {f.Title, f.Path, f.AutoVolume, f.PreferenceRank})
    LYRAN_FUZZ_CHECK(field.size() <= kShortStringMax && field.find('\t') == std::string_view::npos);

  PlayListEntry entry{"t", "p", "a", "r"};
  ParseListLine(line, entry);
  if (f.count >= 1) LYRAN_FUZZ_CHECK(entry.Title == f.Title);
  if (f.count >= 2) LYRAN_FUZZ_CHECK(entry.Path == f.Path);
  if (f.count >= 3) LYRAN_FUZZ_CHECK(entry.AutoVolume == f.AutoVolume);
  LYRAN_FUZZ_CHECK(entry.PreferenceRank == (f.count >= 4 ? std::string(f.PreferenceRank) : "r"));

  if (IsListLineValid(line)) {
    LYRAN_FUZZ_CHECK(tabs == 3);
    const bool noRank = line.back() == '\t';
    if (noRank) LYRAN_FUZZ_CHECK(f.PreferenceRank == "1");
    std::string joined = std::string(f.Title) + '\t' + std::string(f.Path) + '\t' + std::string(f.AutoVolume) +
                         '\t' + (noRank ? std::string() : std::string(f.PreferenceRank));
    LYRAN_FUZZ_CHECK(joined == line);
  }

  CheckNumber(f.AutoVolume);
  CheckNumber(f.PreferenceRank);
  CheckNumber(input.substr(0, 16));

  (void)HasNewMark(line);
  // The first byte says where the needle ends; it is searched for in the rest.
  if (!input.empty()) {
    std::string_view rest = input.substr(1);
    std::string_view needle = rest.substr(0, std::min<std::size_t>(data[0] % 8, rest.size()));
    std::string_view text = rest.substr(needle.size());
    std::size_t at = FindText(text, needle);
    if (at != std::string_view::npos) {
      LYRAN_FUZZ_CHECK(at + needle.size() <= text.size() && text.substr(at, needle.size()) == needle);
      LYRAN_FUZZ_CHECK(OnCharacter(text, at));
    }
  }
  return 0;
}
