#include "player/doc_tool.h"

namespace lyran {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// CP932 trail bytes never take the values of a blank or a double quote, so the bytes can
// be looked at one by one.
std::vector<std::string> SplitCommandWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;   // "" is an empty word of its own
    } else if (IsBlank(c) && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::vector<std::string> DocToolCommand(const std::string& edtpath, const std::string& document) {
  std::vector<std::string> words = SplitCommandWords(edtpath);
  if (words.empty()) words.push_back(kDefaultDocTool);
  words.push_back(document);
  return words;
}

void RunDocTool(const Settings& settings, Launcher& launcher, const std::string& document) {
  launcher.StartDetached(DocToolCommand(settings.EDTPATH, document));
}

}  // namespace lyran
