/*
 * Translates volume levels into the hexadecimal text and 32-bit value that the volume device
 * takes. Two levels exist side by side: the reference, kept as digits in INITVOL, and the actual
 * one in ActualVolume. Song offsets and temporary steps move only the actual level, while choosing
 * a digit moves both and keeps their distance. These changes pass through SetVolumeLevel, which
 * updates settings and view only after the device has accepted the value.
 */
#include "player/volume_control.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "core/cp932.h"

namespace lyran {
namespace {

// Levels 0-3 step by one digit, 3-9 by two.
constexpr char kLevelDigits[] = "0123579BDF";
// Digits between two levels belong to the lower one: "4" reads as 4, "6" as 5 ...
constexpr char kBetweenDigits[] = "468ACE";

bool IsLevel(int level) { return level >= 0 && level <= kMaxVolumeLevel; }

// Characters [from, from + count) of text, as many as it has.
std::string Part(const std::string& text, std::size_t from, std::size_t count) {
  // The test matters because substr throws when the start lies beyond the end of a short text.
  return from < text.size() ? text.substr(from, count) : std::string();
}

// text with the first digit of each channel replaced by d.
std::string WithLevelDigit(const std::string& text, char d) {
  // The channels' leading digits stand at positions 0 and 4; the other digits are kept. "50005000"
  // with "7" becomes "70007000".
  return d + Part(text, 1, 3) + d + Part(text, 5, 3);
}

// A song's offset: a decimal number with an optional sign after optional blanks;
// anything else counts as 0. Returns a value outside -5..5 for a long number.
int ParseOffset(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A lone sign or an empty text has no digits and counts as 0.
  if (i == text.size()) return 0;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    // The cap prevents overflow on long numbers: "12345" runs 1, 12, 123, 1000, 1000, which
    // ApplySongVolume then rejects as out of range.
    value = std::min(value * 10 + (text[i] - '0'), 1000L);
  }
  return static_cast<int>(negative ? -value : value);
}

// The view of a model that no window shows.
class NoVolumeView : public VolumeView {
 public:
  void SetDigitDown(int, bool) override {}
  void SetAllSetAndCloseUp() override {}
  void MarkDigit(int) override {}
  void PlaceBesideMainWindow() override {}
  void ShowAndRaise() override {}
  void CloseWindow() override {}
};

VolumeView& NoView() {
  static NoVolumeView none;
  return none;
}

}  // namespace

VolumeControl::VolumeControl(PlayerContext& ctx) : ctx_(ctx), view_(&NoView()) {}

// Null selects the silent view, so view_ can be called without a test.
void VolumeControl::SetView(VolumeView* view) { view_ = view ? view : &NoView(); }

char LevelDigit(int level) { return IsLevel(level) ? kLevelDigits[level] : '?'; }

int DigitButtonOfVolumeText(const std::string& volumeText) {
  // strchr also finds the terminating zero, so a leading zero byte would otherwise read as a level
  // past the table.
  if (volumeText.empty() || volumeText[0] == '\0') return -1;
  if (const char* p = std::strchr(kLevelDigits, volumeText[0])) return static_cast<int>(p - kLevelDigits);
  // The index plus 4 gives the level of the next higher level digit: "8" has index 2 and reads as
  // 6, whose own digit is "9".
  if (const char* p = std::strchr(kBetweenDigits, volumeText[0])) return static_cast<int>(p - kBetweenDigits) + 4;
  return -1;
}

int DecodeVolumeLevel(const std::string& volumeText) {
  int level = DigitButtonOfVolumeText(volumeText);
  // Unreadable text counts as level 3 for calculation, while DigitButtonOfVolumeText reports -1 so
  // that the dialog presses no button.
  return level < 0 ? 3 : level;
}

uint32_t VolumeValue(int level, const std::string& volumeText) {
  std::string digits = WithLevelDigit(volumeText, LevelDigit(level));
  // stoul would accept a valid beginning and ignore the rest, so every character is checked first.
  // This also catches the "?" of a level out of range.
  bool hex = std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  if (!hex) {
    throw std::runtime_error("'$" + Cp932ToMessage(digits) + "' は整数ではありません (INITVOL=" +
                             Cp932ToMessage(volumeText) + ")");
  }
  return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
}

bool FindVolumeDevice(AppState& st, VolumeDevice& volume, MainView& main) {
  const int n = volume.NumDevs();
  if (n <= 0) return false;
  // A reference into the state: the search leaves its result there, and when no device answers the
  // id ends at n.
  uint16_t& id = st.VolumeDeviceId;
  id = 0;
  uint32_t unused = 0;
  bool found = false;
  while (!found && id <= n - 1) {
    found = volume.GetVolume(id, unused);
    if (!found) ++id;
  }
  if (found) main.ShowVolumeImages(true);
  return found;
}

int VolumeControl::ReferenceVolume() const { return DecodeVolumeLevel(ctx_.st.settings.INITVOL); }

void VolumeControl::StoreReferenceLevel(int level) {
  if (!IsLevel(level)) return;
  std::string& initvol = ctx_.st.settings.INITVOL;
  initvol = WithLevelDigit(initvol, LevelDigit(level));
}

// A negative levelToStore leaves INITVOL alone. If the device refuses, neither the stored nor the
// actual level changes.
bool VolumeControl::SetVolumeLevel(int level, int levelToStore) {
  if (!IsLevel(level)) return false;
  const uint32_t value = VolumeValue(level, ctx_.st.settings.INITVOL);
  if (!ctx_.volume.SetVolume(ctx_.st.VolumeDeviceId, value)) return false;
  if (levelToStore >= 0) StoreReferenceLevel(levelToStore);
  MarkActualLevel(level);
  return true;
}

void VolumeControl::MarkActualLevel(int level) {
  ctx_.st.ActualVolume = static_cast<int16_t>(level);
  view_->MarkDigit(IsLevel(level) ? level : -1);
}

void VolumeControl::ApplySongVolume(const std::string& autoVolumeText) {
  if (ctx_.st.settings.AUTOVOL != 1) return;
  const int offset = ParseOffset(autoVolumeText);
  if (offset < -5 || offset > 5) return;
  // Always counted from the reference, so offsets of successive songs do not add up: reference 5
  // with "+2" gives 7.
  SetVolumeLevel(std::clamp(ReferenceVolume() + offset, 0, kMaxVolumeLevel), -1);
}

void VolumeControl::RestoreReferenceVolume() {
  if (ctx_.st.settings.AUTOVOL != 1) return;
  SetVolumeLevel(ReferenceVolume(), -1);
}

void VolumeControl::ChooseReferenceLevel(int n) {
  // Computed before SetVolumeLevel changes both levels. With reference 5 and actual 7, choosing 3
  // sets 3 + 7 - 5 = 5 and stores 3.
  const int level = std::clamp(n + ctx_.st.ActualVolume - ReferenceVolume(), 0, kMaxVolumeLevel);
  const bool ok = SetVolumeLevel(level, n);
  view_->SetDigitDown(n, ok);
}

void VolumeControl::ChooseReferenceAndClose(int n) {
  ChooseReferenceLevel(n);
  view_->CloseWindow();
}

// INITVOL is untouched, so the next RestoreReferenceVolume undoes the step while AUTOVOL is 1.
void VolumeControl::TemporaryDown() {
  if (ctx_.st.ActualVolume > 0) SetVolumeLevel(ctx_.st.ActualVolume - 1, -1);
}

void VolumeControl::TemporaryUp() {
  if (ctx_.st.ActualVolume < kMaxVolumeLevel) SetVolumeLevel(ctx_.st.ActualVolume + 1, -1);
}

// At the ends the same digit is chosen again, which sets the current level once more.
void VolumeControl::ReferenceLevelDown() { ChooseReferenceLevel(std::max(ReferenceVolume() - 1, 0)); }

void VolumeControl::ReferenceLevelUp() {
  ChooseReferenceLevel(std::min(ReferenceVolume() + 1, kMaxVolumeLevel));
}

// The pressed button shows the reference level and the mark the actual one, so the two may stand
// on different digits.
void VolumeControl::OpenVolumeDialog() {
  const int pressed = DigitButtonOfVolumeText(ctx_.st.settings.INITVOL);
  if (pressed >= 0) view_->SetDigitDown(pressed, true);
  view_->SetAllSetAndCloseUp();
  MarkActualLevel(ctx_.st.ActualVolume);
  view_->PlaceBesideMainWindow();
  view_->ShowAndRaise();
}

}  // namespace lyran
