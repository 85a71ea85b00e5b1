// Everything the player's routines work on: the program state and the ports through
// which they reach devices, windows, dialogs and timers. Built once by the program (or a
// test) and passed by reference; UI thread only.
#pragma once

#include "core/app_state.h"
#include "player/artist_lists.h"
#include "player/ports.h"
#include "player/sequencer_device.h"
#include "player/volume_device.h"

namespace lyran {

struct PlayerContext {
  AppState& st;
  SequencerDevice& device;
  VolumeDevice& volume;
  MainView& main;
  PlayListView& view;
  MessagePort& messages;
  RandomSource& random;
  Clock& clock;
  DirectoryChooser& directories;
  ArtistChooser& artists;
  ArtistLists& artistLists;
  Timer& openTimer;
  Timer& introTimer;
};

}  // namespace lyran
