// What the setup dialog's pages and mode panel are given: the program state, the player
// ports they call, the modal choosers, and the hint set of the dialog's own controls.
// UI thread only.
#pragma once

#include "core/app_state.h"
#include "player/ports.h"
#include "player/volume_device.h"
#include "ui/hint_set.h"

namespace lyran {

class OpenDialog;

struct SetupContext {
  AppState& st;
  VolumeDevice& volume;
  MainView& main;
  DirectoryChooser& directories;
  OpenDialog& openDialog;
  // The hints of the notebook and the mode panel, shown while USEHNT2 is 1.
  HintSet& hints;
};

}  // namespace lyran
