// Fuzzes the list editor's loader with whole list files. The valid lines it keeps and the
// rejected lines it sets aside are together every line of the file; the working list,
// saved as the editor saves it, loads back to the same lines and titles without a word.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "core/file_system.h"
#include "core/string_list.h"
#include "playlist/list_entry.h"
#include "playlist/list_loader.h"
#include "scratch_dir.h"

using namespace lyran;

namespace {

class Messages : public MessagePort {
 public:
  void ShowMessage(const std::string&) override { ++shown; }
  int shown = 0;
};

struct Loaded {
  AppState st;
  Messages messages;
  std::vector<std::string> titles;
  Loaded() {
    st.ProgramDir = st.List0FileDir = st.List1FileDir = fuzz::ScratchDir();
    fuzz::Remove(RejectedLinesFile(st, 0));
    LoadListForEdit(st, 0, titles, messages);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string list = fuzz::ScratchDir() + "LYRAN.DT0";
  fuzz::WriteBytes(list, bytes);

  Loaded first;
  const std::vector<std::string>& kept = first.st.EditListBox.Lines();
  LYRAN_FUZZ_CHECK(first.st.EditListBox.Sorted());
  LYRAN_FUZZ_CHECK(kept.size() == first.titles.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    LYRAN_FUZZ_CHECK(IsListLineValid(kept[i]));
    PlayListEntry entry;
    ParseListLine(kept[i], entry);
    LYRAN_FUZZ_CHECK(entry.Title == first.titles[i]);
    if (i > 0) LYRAN_FUZZ_CHECK(CompareListText(kept[i - 1], kept[i]) <= 0);
  }
  const std::size_t lines = SplitTextLines(bytes).size();
  const std::string ng = RejectedLinesFile(first.st, 0);
  if (kept.size() == lines) {
    LYRAN_FUZZ_CHECK(first.messages.shown == 0 && !FileExists(ng));
  } else {
    LYRAN_FUZZ_CHECK(first.messages.shown == 1);
    std::vector<std::string> rejected = SplitTextLines(ReadWholeFile(ng));
    LYRAN_FUZZ_CHECK(kept.size() + rejected.size() == lines);
    for (const std::string& line : rejected) LYRAN_FUZZ_CHECK(!IsListLineValid(line));
  }

  first.st.EditListBox.SaveToFile(list);
  Loaded second;
  LYRAN_FUZZ_CHECK(second.st.EditListBox.Lines() == kept);
  LYRAN_FUZZ_CHECK(second.titles == first.titles);
  LYRAN_FUZZ_CHECK(second.messages.shown == 0);
  return 0;
}
