// The files the program saves whole, each by a new file renamed into its place: the two
// play lists, the settings, the positions and the rejected lines. UI thread.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"

namespace lyran {

// Their paths for the directories st holds now.
std::vector<std::string> SavedFiles(const AppState& st);

// Removes what a save ended by a kill left beside each of them (see RemoveLeftNewFile);
// once the directories are known at start.
void RemoveLeftNewFiles(const AppState& st);

}  // namespace lyran
