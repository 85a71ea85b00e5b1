/*
 * Turns a song's path and the settings into what a conversion needs: the kind of file, the
 * converter's template, the directory and name of the output, and the command's words. The
 * extension lists are searched as plain text, and the place of a match decides the kind or the
 * template. BuildConverterCommand splits a template into words itself, with the source put in for
 * "%" and the output directory for "#".
 */
#include "convert/converter_command.h"

#include "core/cp932.h"

namespace lyran {
namespace {

const char kKnownExtensions[] = ".MID.RCP.MCP.R36.SNG.MM2.MMC.SEQ";
const char kForeignExtensions[] = ".RCP.MCP.R36.SNG.MM2.MMC.SEQ";

std::string FileName(const std::string& path) {
  std::size_t slash = FindLastSeparator(path, '/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only ASCII letters change: the lists searched are ASCII, so a double-byte character
// never matches whatever its bytes become.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The 0-based place of `text` in `list`, letter case ignored; npos when it is not there
// or empty (an empty text is found nowhere).
std::size_t FindInList(const std::string& text, const char* list) {
  if (text.empty()) return std::string::npos;
  return std::string(list).find(Upper(text));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string ExtensionOf(const std::string& path) {
  std::string name = FileName(path);
  std::size_t dot = FindSeparator(name, '.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

SongFileKind SongFileKindOf(const std::string& path) {
  std::size_t at = FindInList(ExtensionOf(path), kKnownExtensions);
  if (at == std::string::npos) return SongFileKind::NotTarget;
  // The text is sought without its dot: "song.mid" gives MID at place 1, "song.rcp" gives RCP at
  // place 5, beyond the first entry.
  return at < 3 ? SongFileKind::Midi : SongFileKind::Foreign;
}

// The dot is kept in the search here: ".sng" is found at 12, and 13 / 4 = 3 picks CNVTSNG. A name
// with no dot or an unlisted extension gets CNVTRCP. The result refers into the settings and
// changes with them.
const std::string& ConverterTemplate(const Settings& settings, const std::string& path) {
  const std::string* const templates[] = {&settings.CNVTRCP, &settings.CNVTMCP, &settings.CNVTR36, &settings.CNVTSNG,
                                          &settings.CNVTMM2, &settings.CNVTMMC, &settings.CNVTSEQ};
  std::string name = FileName(path);
  std::size_t dot = FindSeparator(name, '.');
  std::size_t at = dot == std::string::npos ? std::string::npos : FindInList(name.substr(dot), kForeignExtensions);
  // 1-based place div 4, as the list's entries are four bytes long.
  std::size_t k = at == std::string::npos ? 0 : (at + 1) / 4;
  return *templates[k < 7 ? k : 0];
}

// An empty choice would come out as "/", the root, so the caller must stop at a cancelled dialog
// first.
std::string OutputDirectory(const Settings& settings, const std::string& directoryChoice) {
  if (directoryChoice == "0") return settings.LST0DIR;
  if (directoryChoice == "1") return settings.LST1DIR;
  if (!directoryChoice.empty() && directoryChoice.back() == '/') return directoryChoice;
  return directoryChoice + "/";
}

// With "conv % #", source "/m/a b.rcp", output "/out/" and program directory "/p/", the words are
// "/p/conv", "/m/a b.rcp" and "/out/". The source is never scanned, so its blanks do not split it.
std::optional<ConverterCommand> BuildConverterCommand(const std::string& templ, const std::string& source,
                                                      const std::string& outputDir, const std::string& programDir) {
  std::size_t percent = templ.find('%');
  // At least one byte of name and one separator must stand before the "%".
  if (percent == std::string::npos || percent < 2) return std::nullopt;
  const std::string name = templ.substr(0, percent - 1);

  // The words after the separator. The "%" opens the first of them.
  std::vector<std::string> arguments;
  std::string word = source;
  bool inWord = true, quoted = false, hasHash = false;
  for (std::size_t i = percent + 1; i < templ.size(); ++i) {
    char c = templ[i];
    if (c == '#') {
      hasHash = true;
      if (!outputDir.empty()) {
        word += outputDir;
        inWord = true;
      }
      // "#" ends the template, even inside quotes; with an empty outputDir it adds no word of its
      // own.
      break;
    }
    if (c == '"') {
      quoted = !quoted;
      // Marks a word even if nothing follows, so that "" gives an empty argument.
      inWord = true;
    } else if (IsBlank(c) && !quoted) {
      if (inWord) arguments.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) arguments.push_back(word);

  ConverterCommand command;
  command.converter = programDir + name;
  // Without a "#" the program goes by its bare name, which the runner looks up by the system's
  // program search.
  command.words.push_back(hasHash ? command.converter : name);
  command.words.insert(command.words.end(), arguments.begin(), arguments.end());
  return command;
}

// The converter is told only the directory, so its file is expected under this name: "/m/a.rcp"
// with "/out/" gives "/out/a.MID".
std::string ConverterOutputFile(const std::string& source, const std::string& outputDir) {
  std::string name = FileName(source);
  std::size_t dot = FindSeparator(name, '.');
  return outputDir + (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "MID";
}

}  // namespace lyran
