// The program's devices, made in one place so that the wiring does not depend on which
// implementation is built in. UI thread, at start.
#pragma once

#include <memory>

#include "core/app_state.h"
#include "player/sequencer_device.h"

namespace lyran {

// The sequencer the program plays on; null while this build has none, in which case
// the windows read its mode as NotOpen. Opening no file here: nothing slow at start.
std::unique_ptr<SequencerDevice> MakeSequencerDevice(const AppState& st);

}  // namespace lyran
