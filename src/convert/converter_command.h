// The texts of single play and auto convert: which kind of song file a chosen path is,
// which converter template and output directory a foreign file gets, the converter's
// command as separate words, and the MIDI file it is to write. Pure functions on CP932
// texts; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"

namespace lyran {

enum class SongFileKind {
  NotTarget,   // none of the known extensions
  Midi,        // plays at once
  Foreign,     // goes to its converter first
};

// The extension of a path: the part of its file name after the name's first "." (the
// whole name when it has none).
std::string ExtensionOf(const std::string& path);
// Looks the extension up in ".MID.RCP.MCP.R36.SNG.MM2.MMC.SEQ", letter case ignored.
SongFileKind SongFileKindOf(const std::string& path);

// The template for a foreign file by its extension; one that is none of the seven
// (a text that only matched inside the lookup's list) takes the .RCP one.
const std::string& ConverterTemplate(const Settings& settings, const std::string& path);

// The output directory for the target dialog's answer: "0" LST0DIR, "1" LST1DIR (either
// may be empty), any other text a directory, which gets its trailing "/".
std::string OutputDirectory(const Settings& settings, const std::string& directoryChoice);

struct ConverterCommand {
  std::string converter;            // the file in ProgramDir that must exist and be executable
  std::vector<std::string> words;   // the program, then its arguments
};

// The converter's command from a template such as "CVS.EXE % -Flog -O#". The converter
// is the text before the first "%" without its last character (the separator), a file
// in ProgramDir; nullopt when that text is empty. The template after the separator is
// split into words (blanks separate, double quotes group and are dropped); the source
// path takes the place of the "%" and the output directory the place of the first "#"
// after it, inside their words, and nothing after that "#" is kept. Neither path is ever
// split, unquoted or searched for a mark. With a "#" the program is the converter in
// ProgramDir; without one it is the name as written, found by the system's program search.
std::optional<ConverterCommand> BuildConverterCommand(const std::string& templ, const std::string& source,
                                                      const std::string& outputDir, const std::string& programDir);

// The MIDI file a converter writes: the output directory, the source's file name up to
// and including its first ".", then "MID" (/songs/TUNE.RCP into /midi/ is /midi/TUNE.MID).
std::string ConverterOutputFile(const std::string& source, const std::string& outputDir);

}  // namespace lyran
