// What a SoundFont file must be before the synth is given it: a readable regular file
// holding a whole RIFF "sfbk" form, so that a MIDI file, an empty or cut-off file, a
// directory or an unreadable file is refused with its reason; and the facts of a loaded
// SoundFont. Any thread.
#pragma once

#include <fluidsynth.h>

#include <string>

#include "player/sound_source.h"

namespace lyran {

// Empty when the file at `utf8Path` looks like a whole SoundFont, else the reason
// (Japanese, UTF-8, naming the file).
std::string SoundFontFileProblem(const std::string& utf8Path);

// The facts of `sfont`, loaded from `utf8Path`. Counting walks the SoundFont's presets,
// so call it only while nothing else walks them (before the synth plays with it).
SoundFontFacts FactsOf(fluid_sfont_t* sfont, const std::string& utf8Path);

}  // namespace lyran
