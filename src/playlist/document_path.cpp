/*
 * Finds the text document that belongs to a song by swapping the extension of the MIDI path. The
 * upper-case name is tried first and the lower-case one only after it, so DocumentExists and
 * DocumentPath agree on which file is meant.
 */
#include "playlist/document_path.h"

#include <cctype>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

std::string Stem(const std::string& midiPath) {
  std::size_t dot = FindSeparator(midiPath, '.');
  return dot == std::string::npos ? midiPath : midiPath.substr(0, dot);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// For "song.mid" and "TXT" this tries "song.TXT", then "song.txt". A returned path is no proof
// that the file exists, so callers test DocumentExists first.
std::string DocumentPath(const std::string& midiPath, const std::string& extension) {
  std::string upper = ShortString(Stem(midiPath) + "." + extension);
  if (FileExists(upper)) return upper;
  std::string lower = ShortString(Stem(midiPath) + "." + Lower(extension));
  return FileExists(lower) ? lower : upper;
}

bool DocumentExists(const std::string& midiPath, const std::string& extension) {
  return FileExists(DocumentPath(midiPath, extension));
}

}  // namespace lyran
