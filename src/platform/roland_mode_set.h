// The SC-88's system mode set (F0 41 10 42 12 00 00 7F 0m cs F7) resets that module into
// its GS mode, as the GS reset does; FluidSynth answers the GS reset but not the mode set.
// Open hands the synth's player the file with each mode set turned into the GS reset,
// which has the same length, so that LYRAN_88.MID and a song's own mode set work as they
// do on the module. Pure function; any thread.
#pragma once

#include <string>

namespace lyran {

// Rewrites every SC-88 system mode set of device 0x10 in the tracks of a Standard MIDI
// File into the GS reset, in place; returns how many. Bytes it cannot walk as tracks
// are left as they are.
int MapModeSetToGsReset(std::string& smf);

}  // namespace lyran
