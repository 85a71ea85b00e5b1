// Fuzzes the list editor's parser with whole list files. The valid lines it keeps and the
// rejected lines it sets aside are together every line of the file; the kept lines,
// written as the editor saves them, parse back to the same lines and titles with nothing
// rejected.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/string_list.h"
#include "playlist/list_entry.h"
#include "playlist/list_loader.h"

using namespace lyran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ListForEdit first = ParseListForEdit(bytes);
  const std::vector<std::string>& kept = first.lines;
  LYRAN_FUZZ_CHECK(kept.size() == first.titles.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    LYRAN_FUZZ_CHECK(IsListLineValid(kept[i]));
    PlayListEntry entry;
    ParseListLine(kept[i], entry);
    LYRAN_FUZZ_CHECK(entry.Title == first.titles[i]);
    if (i > 0) LYRAN_FUZZ_CHECK(CompareListText(kept[i - 1], kept[i]) <= 0);
  }
  const std::vector<std::string> rejected = SplitTextLines(first.rejected);
  LYRAN_FUZZ_CHECK(rejected.size() == static_cast<std::size_t>(first.rejectedCount));
  LYRAN_FUZZ_CHECK(kept.size() + rejected.size() == SplitTextLines(bytes).size());
  for (const std::string& line : rejected) LYRAN_FUZZ_CHECK(!IsListLineValid(line));

  std::string saved;
  for (const std::string& line : kept) saved += line + "\r\n";
  const ListForEdit second = ParseListForEdit(saved);
  LYRAN_FUZZ_CHECK(second.lines == kept);
  LYRAN_FUZZ_CHECK(second.titles == first.titles);
  LYRAN_FUZZ_CHECK(second.rejectedCount == 0 && second.rejected.empty());
  return 0;
}
