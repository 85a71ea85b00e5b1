// Fuzzes the position file reader with whole LYRAN95.POS files: the positions read are
// written back by the program's own writer and read again unchanged, with the same
// answer whether the bar goes to its saved place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "core/position_file.h"
#include "scratch_dir.h"

using namespace lyran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz::ScratchDir();
  fuzz::WriteBytes(dir + "LYRAN95.POS", std::string(reinterpret_cast<const char*>(data), size));

  AppState first;
  first.ProgramDir = dir;
  const bool saved = ReadPositionFile(first);
  const Positions& p = first.positions;
  LYRAN_FUZZ_CHECK(saved == (p.MANHPOS != kUnusablePosition && p.MANVPOS != kUnusablePosition));

  WritePositionFile(first);
  AppState second;
  second.ProgramDir = dir;
  LYRAN_FUZZ_CHECK(ReadPositionFile(second) == saved);
  LYRAN_FUZZ_CHECK(second.positions == first.positions);
  return 0;
}
