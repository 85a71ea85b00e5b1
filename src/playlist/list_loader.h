// The list editor's loader: reads one play list file into the working list EditListBox,
// sets malformed lines aside into LYRAN95.NG0 / LYRAN95.NG1 in the program directory and
// tells the user. It never writes the list file itself. UI thread only, but for the pure
// ParseListForEdit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/message_port.h"

namespace lyran {

// A list file's bytes as the editor takes them: the valid lines sorted (ASCII letters
// folded, equal lines in file order), their Titles in the same order, and the other
// lines, in the same order, each followed by CR LF, with their count. Pure; any thread.
struct ListForEdit {
  std::vector<std::string> lines;
  std::vector<std::string> titles;
  std::string rejected;
  int rejectedCount = 0;
};
ListForEdit ParseListForEdit(std::string_view bytes);

// Afterwards st.EditListBox holds the valid lines of list 0 or 1, sorted (and stays
// sorted from the first load that read a file on), and `titles` holds their Titles in
// the same order, for the list page's title list. A missing list file leaves both empty
// without a word. A list file that is there but cannot be read throws std::runtime_error
// after both were emptied, so that the editor's next save cannot replace a list it never
// saw. When the rejected lines cannot be written, they are still left out and a message
// of its own says that they were not recorded, and why.
void LoadListForEdit(AppState& st, int list, std::vector<std::string>& titles, MessagePort& messages);

// ProgramDir + "LYRAN95.NG0" or "LYRAN95.NG1".
std::string RejectedLinesFile(const AppState& st, int list);

}  // namespace lyran
