// Fuzzes the converter's command building. Input: template, NUL, source path, NUL,
// output directory. Whatever the three hold, the source and the output directory stand
// inside the words exactly where a plain placeholder would stand, unchanged and never
// split, and the program is the converter that the name test looked at.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/converter_command.h"

namespace {

std::vector<std::string> Fields(const uint8_t* data, size_t size) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && fields.size() < 3) fields.emplace_back();
    else fields.back() += static_cast<char>(data[i]);
  }
  fields.resize(3);
  return fields;
}

// The placeholders' stand-ins: bytes that the template may not hold.
constexpr char kSource = '\x01', kOutput = '\x02';

std::string Substituted(const std::string& word, const std::string& source, const std::string& output) {
  std::string out;
  for (char c : word) {
    if (c == kSource) out += source;
    else if (c == kOutput) out += output;
    else out += c;
  }
  return out;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> f = Fields(data, size);
  std::string templ;
  for (char c : f[0])
    if (c != kSource && c != kOutput) templ += c;
  const std::string& source = f[1];
  const std::string& output = f[2];
  const std::string programDir = "/prog/";

  auto real = lyran::BuildConverterCommand(templ, source, output, programDir);
  // An empty output directory makes no word of its own, so its stand-in is empty too.
  auto marked = lyran::BuildConverterCommand(templ, std::string(1, kSource),
                                             output.empty() ? "" : std::string(1, kOutput), programDir);
  Require(real.has_value() == marked.has_value());
  if (real) {
    Require(real->words.size() == marked->words.size());
    int sources = 0, outputs = 0;
    for (size_t i = 0; i < real->words.size(); ++i) {
      for (char c : marked->words[i]) {
        sources += c == kSource;
        outputs += c == kOutput;
      }
      Require(real->words[i] == Substituted(marked->words[i], source, output));
    }
    Require(sources == 1);
    Require(outputs <= 1);
    Require(real->converter.compare(0, programDir.size(), programDir) == 0);
    Require(real->words[0] == real->converter || programDir + real->words[0] == real->converter);
  }

  lyran::Settings settings;
  (void)lyran::SongFileKindOf(source);
  (void)lyran::ConverterTemplate(settings, source);
  (void)lyran::OutputDirectory(settings, output);
  (void)lyran::ConverterOutputFile(source, output);
  return 0;
}
