/*
 * Screens a path by file type, size and its first 12 bytes, stopping at the first problem, and
 * separately gathers the path, size, name and preset count of a SoundFont already loaded.
 */
#include "platform/sound_font_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/cp932.h"
#include "platform/fluid_library.h"

namespace lyran {
namespace {

uint32_t Le32(const char* p) {
  // Through unsigned char, since a signed char of 0x80 or more would sign-extend and set the
  // higher bytes too.
  auto b = [p](int i) { return uint32_t(static_cast<unsigned char>(p[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

}  // namespace

// The RIFF length leaves out its own 8-byte header: a stated 1000 needs 1008 bytes on disk, and
// extra bytes at the end pass.
std::string SoundFontFileProblem(const std::string& utf8Path) {
  const std::string named = "「" + utf8Path + "」";
  std::error_code error;
  const auto status = std::filesystem::status(utf8Path, error);
  if (error || !std::filesystem::exists(status)) return "SoundFont" + named + "がありません。";
  if (std::filesystem::is_directory(status)) return named + "はフォルダです。SoundFont ファイルではありません。";
  if (!std::filesystem::is_regular_file(status)) return named + "は SoundFont ファイルではありません。";
  std::ifstream in(utf8Path, std::ios::binary);
  if (!in) return "SoundFont" + named + "を読めません（" + std::strerror(errno) + "）。";
  const std::uintmax_t size = std::filesystem::file_size(utf8Path, error);
  if (error || size == 0) return "SoundFont" + named + "は空です。";
  // Zeroed, so the MThd test below reads defined bytes even when the file is shorter than 12.
  char head[12] = {};
  in.read(head, sizeof head);
  if (in.gcount() < std::streamsize(sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "sfbk", 4) != 0) {
    if (std::memcmp(head, "MThd", 4) == 0) return named + "は MIDI ファイルです。SoundFont ではありません。";
    return named + "は SoundFont (.sf2, .sf3) ではありません。";
  }
  // The RIFF header says how long the whole form is: a shorter file was cut off.
  if (std::uintmax_t(Le32(head + 4)) + 8 > size) return "SoundFont" + named + "は途中で切れています。";
  return "";
}

SoundFontFacts FactsOf(fluid_sfont_t* sfont, const std::string& utf8Path) {
  SoundFontFacts facts;
  facts.path = Utf8ToCp932(utf8Path).value_or("");
  std::error_code error;
  facts.bytes = std::filesystem::file_size(utf8Path, error);
  // On failure file_size returns the largest uintmax_t, which must not pass for a size.
  if (error) facts.bytes = 0;
  facts.name = std::filesystem::path(utf8Path).filename().string();
  Fluid().fluid_sfont_iteration_start(sfont);
  while (Fluid().fluid_sfont_iteration_next(sfont)) ++facts.presets;
  return facts;
}

}  // namespace lyran
