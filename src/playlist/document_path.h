// The document files that may lie beside a MIDI file: the path up to its first "."
// followed by ".TXT" or ".DOC". Pure apart from the existence test; UI thread.
#pragma once

#include <string>

namespace lyran {

// The document path for `extension` ("TXT" or "DOC"). Names on disk keep their case, so
// an existing lower-case ".txt" beside the song is found too; when neither exists the
// upper-case form is returned.
std::string DocumentPath(const std::string& midiPath, const std::string& extension);
bool DocumentExists(const std::string& midiPath, const std::string& extension);

}  // namespace lyran
