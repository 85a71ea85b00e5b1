#include "platform/sound_font_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/cp932.h"

namespace lyran {
namespace {

uint32_t Le32(const char* p) {
  auto b = [p](int i) { return uint32_t(static_cast<unsigned char>(p[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

}  // namespace

std::string SoundFontFileProblem(const std::string& utf8Path) {
  const std::string named = "\"" + utf8Path + "\"";
  std::error_code error;
  const auto status = std::filesystem::status(utf8Path, error);
  if (error || !std::filesystem::exists(status)) return "The SoundFont " + named + " does not exist.";
  if (std::filesystem::is_directory(status)) return named + " is a folder, not a SoundFont file.";
  if (!std::filesystem::is_regular_file(status)) return named + " is not a SoundFont file.";
  std::ifstream in(utf8Path, std::ios::binary);
  if (!in) return "The SoundFont " + named + " cannot be read: " + std::strerror(errno) + ".";
  const std::uintmax_t size = std::filesystem::file_size(utf8Path, error);
  if (error || size == 0) return "The SoundFont " + named + " is empty.";
  char head[12] = {};
  in.read(head, sizeof head);
  if (in.gcount() < std::streamsize(sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "sfbk", 4) != 0) {
    if (std::memcmp(head, "MThd", 4) == 0) return named + " is a MIDI file, not a SoundFont.";
    return named + " is not a SoundFont (.sf2 or .sf3).";
  }
  // The RIFF header says how long the whole form is: a shorter file was cut off.
  if (std::uintmax_t(Le32(head + 4)) + 8 > size) return "The SoundFont " + named + " is incomplete (cut off).";
  return "";
}

SoundFontFacts FactsOf(fluid_sfont_t* sfont, const std::string& utf8Path) {
  SoundFontFacts facts;
  facts.path = Utf8ToCp932(utf8Path).value_or("");
  std::error_code error;
  facts.bytes = std::filesystem::file_size(utf8Path, error);
  if (error) facts.bytes = 0;
  facts.name = std::filesystem::path(utf8Path).filename().string();
  fluid_sfont_iteration_start(sfont);
  while (fluid_sfont_iteration_next(sfont)) ++facts.presets;
  return facts;
}

}  // namespace lyran
