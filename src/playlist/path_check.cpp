/*
 * Loads a list file into the shared working list and tests each line's Path on disk, collecting a
 * display text for each one not found. The lines stay in EditListBox afterwards, replacing what it
 * held before.
 */
#include "playlist/path_check.h"

#include <algorithm>
#include <stdexcept>

#include "core/cp932.h"
#include "core/file_system.h"
#include "core/scope_exit.h"
#include "playlist/list_entry.h"

namespace lyran {

PathCheckResult CheckListPaths(AppState& st, int list, ProgressPort& progress) {
  PathCheckResult result;
  st.EditListBox.Clear();
  try {
    st.EditListBox.LoadFromFile(st.ListFile(list));
  } catch (const std::runtime_error&) {
    // The outcome is still Unreadable, its initial value.
    return result;
  }
  const int total = st.EditListBox.Count();
  if (total == 0) {
    result.outcome = PathCheckResult::Outcome::Empty;
    return result;
  }
  progress.Begin();
  // Set up after Begin, so the early returns above need no End, while a throw below still brings
  // the normal cursor back.
  ScopeExit end([&progress] { progress.End(); });
  const std::string arrow = Sjis(" → ");
  for (int i = 0; i < total; ++i) {
    const std::string_view line = st.EditListBox[i];
    const ListLineFields fields = SplitListLine(line);
    // One TAB gives a count of 1 and two give 3, so this asks whether the line has a Path at all.
    if (fields.count >= 2 && FileExists(std::string(fields.Path))) {
      // present
    } else if (fields.count >= 2) {
      result.missing.push_back(ShortString(std::string(fields.Title) + arrow + std::string(fields.Path)));
    } else {
      std::string text(line);
      std::replace(text.begin(), text.end(), '\t', ' ');
      result.missing.push_back(ShortString(text + arrow));
    }
    progress.Show(i + 1, total);
  }
  result.outcome = result.missing.empty() ? PathCheckResult::Outcome::AllPresent : PathCheckResult::Outcome::Missing;
  return result;
}

std::string PathCheckMessage(PathCheckResult::Outcome outcome) {
  switch (outcome) {
    case PathCheckResult::Outcome::Unreadable: return Sjis("指定リストはパスチェックできません");
    case PathCheckResult::Outcome::Empty: return Sjis("このリストには登録データがありません");
    case PathCheckResult::Outcome::AllPresent: return Sjis("ＭＩＤＩファイルの存在チェックは良好です");
    case PathCheckResult::Outcome::Missing: break;
  }
  return {};
}

}  // namespace lyran
