/*
 * Keeps the saved paths in one list that the start-up cleanup walks, so a file missing from
 * SavedFiles would keep its leftovers.
 */
#include "playlist/saved_files.h"

#include "core/file_system.h"
#include "playlist/list_loader.h"

namespace lyran {

std::vector<std::string> SavedFiles(const AppState& st) {
  return {st.List0File(),
          st.List1File(),
          st.ProgramDir + "LYRAN95.INI",
          st.ProgramDir + "LYRAN95.POS",
          RejectedLinesFile(st, 0),
          RejectedLinesFile(st, 1)};
}

void RemoveLeftNewFiles(const AppState& st) {
  for (const std::string& path : SavedFiles(st)) RemoveLeftNewFile(path);
}

}  // namespace lyran
