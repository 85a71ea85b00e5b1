/*
 * Measures the songs of a list file in one batch and puts the resulting offsets back into the
 * lines that name them. The two halves meet in the paths vector: outcome.offsets[i] belongs to
 * paths[i], and the map built from both answers WithAutoVolumes line by line. Nothing is written
 * when no song got an offset or the bytes come out the same.
 */
#include "playlist/list_file_leveling.h"

#include <map>
#include <set>

#include "core/file_system.h"
#include "playlist/list_offsets.h"

namespace lyran {

ListFileLeveling LevelListFile(const std::string& cp932ListPath, SongLeveler& leveler,
                               const std::function<void()>& beforeWrite) {
  ListFileLeveling result;
  // A song listed twice is measured once.
  std::vector<std::string> paths;
  std::set<std::string> seen;
  for (std::string& path : ListFileSongPaths(ReadWholeFile(cp932ListPath)))
    if (seen.insert(path).second) paths.push_back(std::move(path));
  result.songs = static_cast<int>(paths.size());
  result.outcome = leveler.Level(paths);

  std::map<std::string, int, std::less<>> offsets;
  for (std::size_t i = 0; i < paths.size() && i < result.outcome.offsets.size(); ++i)
    if (result.outcome.offsets[i]) offsets.emplace(paths[i], *result.outcome.offsets[i]);
  if (offsets.empty()) return result;
  const std::string before = ReadWholeFile(cp932ListPath);
  const std::string after = WithAutoVolumes(before, [&](std::string_view path) -> std::optional<int> {
    const auto found = offsets.find(path);
    if (found == offsets.end()) return std::nullopt;
    // Counted per line: a song listed twice adds two here but one to songs.
    ++result.changed;
    return found->second;
  });
  if (after == before) return result;
  if (beforeWrite) beforeWrite();
  WriteFileReplacing(cp932ListPath, after);
  return result;
}

}  // namespace lyran
