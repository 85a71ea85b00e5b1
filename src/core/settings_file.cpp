#include "core/settings_file.h"

#include <limits>
#include <string_view>
#include <type_traits>

#include "core/cp932.h"
#include "core/file_system.h"
#include "core/string_list.h"

namespace lyran {
namespace {

enum class Kind { Number, Text, Directory };

struct Key {
  const char* name;
  Kind kind;
  std::string Settings::*text;           // Text and Directory
  void (*set)(Settings&, long);          // Number
  long (*get)(const Settings&);          // Number
  long low, high, fallback;
};

#define LYRAN_NUMBER(NAME, FIELD, LOW, HIGH, FALLBACK)                                     \
  Key {                                                                                    \
    NAME, Kind::Number, nullptr,                                                           \
        [](Settings& s, long v) { s.FIELD = static_cast<std::remove_reference_t<decltype(s.FIELD)>>(v); },      \
        [](const Settings& s) -> long { return s.FIELD; }, LOW, HIGH, FALLBACK             \
  }
#define LYRAN_TEXT(NAME) Key{#NAME, Kind::Text, &Settings::NAME, nullptr, nullptr, 0, 0, 0}
#define LYRAN_DIR(NAME) Key{#NAME, Kind::Directory, &Settings::NAME, nullptr, nullptr, 0, 0, 0}

// The keys in the order the reader tests them.
const Key kKeys[] = {
    LYRAN_TEXT(TIMBAND),
    LYRAN_NUMBER("DELUXED", DELUXED, 0, 1, 0),
    LYRAN_NUMBER("ATSTART", ATSTART, 0, 2, 0),
    LYRAN_NUMBER("ICONACT", ICONACT, 0, 1, 0),
    LYRAN_NUMBER("ADJUSTH", ADJUSTH, 0, 200, 0),
    LYRAN_NUMBER("ADJUSTV", ADJUSTV, 0, 200, 0),
    LYRAN_NUMBER("FIXDPOS", FIXDPOS, 0, 8, 4),
    LYRAN_NUMBER("PLAYMOD", PLAYMOD, 0, 5, 5),
    LYRAN_NUMBER("CYCMODE", CYCMODE, 0, 1, 0),
    LYRAN_NUMBER("RNDMODE", RNDMODE, 0, 2, 0),
    LYRAN_NUMBER("POSCTRL", POSCTRL, 0, 1, 0),
    LYRAN_NUMBER("VIWFRNT", VIWFRNT, 0, 1, 0),
    LYRAN_NUMBER("INTLOCK", INTLOCK, 0, 1, 1),
    LYRAN_NUMBER("AUTOVOL", AUTOVOL, 0, 1, 0),
    LYRAN_NUMBER("USEHNT1", USEHNT1, 0, 1, 1),
    LYRAN_NUMBER("USEHNT2", USEHNT2, 0, 1, 1),
    LYRAN_DIR(EASYDIR),
    LYRAN_DIR(LST0DIR),
    LYRAN_DIR(LST1DIR),
    LYRAN_TEXT(EDTPATH),
    LYRAN_NUMBER("SENDRST", SENDRST, 0, 3, 1),
    LYRAN_NUMBER("PROGRM0", PROGRM[0], 0, 1, 0),
    LYRAN_NUMBER("PROGRM1", PROGRM[1], 0, 1, 0),
    LYRAN_NUMBER("PROGRM2", PROGRM[2], 0, 1, 0),
    LYRAN_NUMBER("PROGRM3", PROGRM[3], 0, 1, 0),
    LYRAN_NUMBER("PROGRM4", PROGRM[4], 0, 1, 0),
    LYRAN_NUMBER("PROGRM5", PROGRM[5], 0, 1, 0),
    LYRAN_TEXT(CNVTRCP),
    LYRAN_TEXT(CNVTMCP),
    LYRAN_TEXT(CNVTR36),
    LYRAN_TEXT(CNVTSNG),
    LYRAN_TEXT(CNVTMM2),
    LYRAN_TEXT(CNVTMMC),
    LYRAN_TEXT(CNVTSEQ),
    LYRAN_TEXT(INITVOL),
    LYRAN_NUMBER("USEFONT", USEFONT, 0, 1, 0),
    LYRAN_NUMBER("FONTSIZ", FONTSIZ, 8, 14, 13),
    LYRAN_NUMBER("AUTOCLS", AUTOCLS, 0, 1, 0),
    LYRAN_NUMBER("CLSTIME", CLSTIME, 10, 60, 30),
    // The sound source page's keys, which a file without them leaves at their defaults.
    LYRAN_TEXT(SNDFONT),
    LYRAN_NUMBER("EFFECTS", EFFECTS, 0, 1, 1),
    LYRAN_TEXT(MIDIOUT),
};
// The description's keys come first; the writer puts the rest after them.
constexpr std::size_t kDescribedKeys = 39;

#undef LYRAN_NUMBER
#undef LYRAN_TEXT
#undef LYRAN_DIR

// The value of a settings line always begins at its ninth character.
constexpr std::size_t kValueStart = 8;
constexpr std::size_t kValueMax = 247;

std::string SettingsFilePath(const AppState& st) { return st.ProgramDir + "LYRAN95.INI"; }

void Assign(Settings& s, const Key& key, std::string_view value) {
  switch (key.kind) {
    case Kind::Number: {
      auto n = ParseSettingNumber(value);
      key.set(s, (n && *n >= key.low && *n <= key.high) ? *n : key.fallback);
      break;
    }
    case Kind::Text:
      s.*key.text = std::string(value);
      break;
    case Kind::Directory: {
      std::string dir(value);
      if (!dir.empty() && dir.back() != '/') dir += '/';
      s.*key.text = ShortString(dir);
      break;
    }
  }
}

// The key a line begins with, in the writer's form "KEY=value": such a line names that
// key alone, so that a text value holding another key's name ("EDTPATH=run PLAYMOD=")
// reads back as it was saved. Other lines belong to every key they hold.
const Key* OwnKey(std::string_view line) {
  if (line.size() < kValueStart || line[kValueStart - 1] != '=') return nullptr;
  for (const Key& key : kKeys)
    if (line.substr(0, kValueStart - 1) == key.name) return &key;
  return nullptr;
}

std::string OrderHint(uint8_t order) {
  static const char* const kHints[] = {" NOR", " NEW", " RND"};
  return kHints[order < 3 ? order : 0];
}

std::string SettingLine(const Settings& s, const Key& key) {
  std::string value = key.kind == Kind::Number ? std::to_string(key.get(s)) : s.*key.text;
  return std::string(key.name) + "=" + value.substr(0, kValueMax);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<long> ParseSettingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return std::nullopt;
  unsigned long long value = 0;
  const unsigned long long limit = hex ? 0xFFFFFFFFull : 0x80000000ull;
  for (; i < text.size(); ++i) {
    int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
    if (value > limit) return std::nullopt;
  }
  long result;
  if (hex) {
    result = static_cast<int32_t>(static_cast<uint32_t>(value));  // "$FFFFFFFF" is -1
  } else {
    if (!negative && value > 0x7FFFFFFFull) return std::nullopt;
    result = static_cast<long>(value);
  }
  return negative ? -result : result;
}

SettingsText ParseSettingsFile(std::string_view bytes, const Settings& start) {
  SettingsText read{start, std::nullopt};
  // The lines are looked at in sorted order, so that of two lines for one key the one
  // sorted last wins.
  StringList lines;
  lines.SetSorted(true);
  lines.Assign(SplitTextLines(bytes));
  for (std::string_view line : lines) {
    std::string_view value = line.size() > kValueStart ? line.substr(kValueStart) : "";
    const Key* own = OwnKey(line);
    for (const Key& key : kKeys) {
      if (own ? &key != own : line.find(std::string(key.name) + "=") == std::string_view::npos) continue;
      Assign(read.settings, key, value);
      if (std::string_view(key.name) == "RNDMODE") read.orderHint = OrderHint(read.settings.RNDMODE);
    }
  }
  return read;
}

std::string SettingsFileText(const Settings& settings) {
  StringList lines;
  lines.SetSorted(true);
  for (std::size_t i = 0; i < kDescribedKeys; ++i) lines.Add(SettingLine(settings, kKeys[i]));
  // Our own keys follow the sorted block, so that the described lines stand as always.
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  for (std::size_t i = kDescribedKeys; i < std::size(kKeys); ++i) text += SettingLine(settings, kKeys[i]) + "\r\n";
  return text;
}

std::optional<std::string> ReadSettingsFile(AppState& st) {
  std::string bytes;
  st.SettingsFileUnread.clear();
  try {
    if (!SomethingAt(SettingsFilePath(st))) return std::nullopt;
    bytes = ReadWholeFile(SettingsFilePath(st));
  } catch (const std::exception& e) {
    // An unreadable file is taken as a missing one, but kept from the save.
    const auto* read = dynamic_cast<const FileReadError*>(&e);
    st.SettingsFileUnread = read ? read->Reason() : e.what();
    return std::nullopt;
  }
  SettingsText read = ParseSettingsFile(bytes, st.settings);
  st.settings = read.settings;
  return read.orderHint;
}

void WriteSettingsFile(AppState& st) {
  if (!st.SettingsFileUnread.empty())
    RefuseToWriteUnreadFile("設定ファイル", SettingsFilePath(st), st.SettingsFileUnread);
  WriteFileReplacing(SettingsFilePath(st), SettingsFileText(st.settings));
}

}  // namespace lyran
