#include "core/start_directories.h"

#include "core/cp932.h"

namespace lyran {
namespace {

// "/" is never the second byte of a double-byte CP932 character, so a byte test is safe.
std::string WithSlash(const std::string& dir) {
  std::string d = ShortString(dir);
  if (d.empty() || d.back() != '/') d = ShortString(d + "/");
  return d;
}

}  // namespace

void SetStartDirectories(AppState& st, const std::string& programDir, const std::vector<std::string>& parameters) {
  st.ProgramDir = programDir;
  st.List0FileDir = st.ProgramDir;
  st.List1FileDir = st.ProgramDir;
  if (parameters.size() >= 1 && !parameters[0].empty()) st.List0FileDir = WithSlash(parameters[0]);
  if (parameters.size() >= 2 && !parameters[1].empty()) st.List1FileDir = WithSlash(parameters[1]);
}

}  // namespace lyran
