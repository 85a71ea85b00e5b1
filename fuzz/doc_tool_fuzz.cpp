// Fuzzes the document tool's command: EDTPATH as the settings file holds it, split into
// words, and a document path from a list. The path always goes in as one whole last word;
// no quote survives into a word; without quotes no word is empty or holds a blank.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "player/doc_tool.h"

using namespace lyran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says where the command ends and the document begins.
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = std::min<std::size_t>(data[0] * 2, rest.size());
  const std::string command = rest.substr(0, cut);
  const std::string document = rest.substr(cut);

  const std::vector<std::string> words = DocToolCommand(command, document);
  LYRAN_FUZZ_CHECK(words.size() >= 2 && words.back() == document);
  const bool quoted = command.find('"') != std::string::npos;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const std::string& word = words[i];
    LYRAN_FUZZ_CHECK(word.find('"') == std::string::npos);
    if (!quoted) LYRAN_FUZZ_CHECK(!word.empty() && word.find_first_of(" \t") == std::string::npos);
    bytes += word.size();
  }
  LYRAN_FUZZ_CHECK(bytes <= command.size() || words.front() == kDefaultDocTool);
  if (SplitCommandWords(command).empty()) LYRAN_FUZZ_CHECK(words.size() == 2 && words[0] == kDefaultDocTool);
  return 0;
}
