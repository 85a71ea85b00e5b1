// Fuzzes the settings parser with whole LYRAN95.INI texts. Whatever a text holds, every
// number lands in its accepted range and every directory is empty or ends in "/"; the
// text the setup dialog's save makes from what was read parses back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "core/settings_file.h"

using namespace lyran;

namespace {

bool IsDirectory(const std::string& dir) { return dir.empty() || dir.back() == '/'; }

void CheckRanges(const Settings& s) {
  LYRAN_FUZZ_CHECK(s.DELUXED >= 0 && s.DELUXED <= 1 && s.ATSTART >= 0 && s.ATSTART <= 2 && s.ICONACT >= 0 && s.ICONACT <= 1);
  LYRAN_FUZZ_CHECK(s.ADJUSTH <= 200 && s.ADJUSTV <= 200 && s.FIXDPOS <= 8 && s.PLAYMOD <= 5 && s.CYCMODE <= 1);
  LYRAN_FUZZ_CHECK(s.RNDMODE <= 2 && s.POSCTRL <= 1 && s.VIWFRNT <= 1 && s.INTLOCK <= 1 && s.AUTOVOL <= 1);
  LYRAN_FUZZ_CHECK(s.USEHNT1 <= 1 && s.USEHNT2 <= 1 && s.SENDRST <= 3 && s.USEFONT <= 1 && s.AUTOCLS <= 1);
  LYRAN_FUZZ_CHECK(s.FONTSIZ >= 8 && s.FONTSIZ <= 14 && s.CLSTIME >= 10 && s.CLSTIME <= 60);
  for (uint8_t p : s.PROGRM) LYRAN_FUZZ_CHECK(p <= 1);
  LYRAN_FUZZ_CHECK(IsDirectory(s.EASYDIR) && IsDirectory(s.LST0DIR) && IsDirectory(s.LST1DIR));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SettingsText first = ParseSettingsFile(bytes, Settings{});
  CheckRanges(first.settings);
  if (first.orderHint)
    LYRAN_FUZZ_CHECK(*first.orderHint == " NOR" || *first.orderHint == " NEW" || *first.orderHint == " RND");

  const SettingsText second = ParseSettingsFile(SettingsFileText(first.settings), Settings{});
  LYRAN_FUZZ_CHECK(second.settings == first.settings);
  static const char* const kHints[] = {" NOR", " NEW", " RND"};
  LYRAN_FUZZ_CHECK(second.orderHint && *second.orderHint == kHints[first.settings.RNDMODE]);
  return 0;
}
