#include "app/devices.h"

namespace lyran {

// The FluidSynth sequencer of platform/ is made here once it is part of the build.
std::unique_ptr<SequencerDevice> MakeSequencerDevice(const AppState&) { return nullptr; }

}  // namespace lyran
