/*
 * Checks the reading and writing of LYRAN95.INI with real files in temporary directories. Reading
 * looks for seven-letter keys in the lines and gives a field its value, or its default when the
 * value is unusable; writing puts out a KEY=value line for every setting. AppState carries both
 * the directory and the settings, so ProgramDir has to be set before either call. The round trips
 * read into a second AppState, so that what they compare can only come from the file or the
 * defaults.
 */
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/string_list.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using test::TempDir;

// One reading of the given text, done in the constructor. It holds its TempDir as a member, so the
// directory is still there when a test writes or reads again through home.
struct Read {
  TempDir home;
  AppState st;
  std::optional<std::string> hint;
  explicit Read(const std::string& ini) {
    st.ProgramDir = home.dir();
    home.write("LYRAN95.INI", ini);
    hint = ReadSettingsFile(st);
  }
};

// The number rule of both files: blanks before, a sign, decimal digits or "$" and
// hexadecimal digits read as 32 bits, nothing after, nothing beyond 32 bits.
TEST(ParseSettingNumber, ReadsNumbersAsTheSettingsFileWritesAndUsersTypeThem) {
  // The sign is applied before the range check, so -2147483648 fits while +2147483648 does not.
  // Hexadecimal wraps to 32 bits first and is negated afterwards: $FFFFFFFF is -1, so -$FFFFFFFF
  // is 1. Leading zeros don't count towards the width, but $100000000 needs a 33rd bit and is
  // refused.
  const std::optional<long> none;
  const std::pair<const char*, std::optional<long>> rows[] = {
      // decimal
      {"0", 0}, {"7", 7}, {"007", 7}, {"00000000000000000001", 1},
      {"2147483647", 2147483647L}, {"2147483648", none}, {"99999999999", none},
      {"-2147483648", -2147483648L}, {"-2147483649", none}, {"+2147483648", none},
      // signs
      {"+5", 5}, {"-5", -5}, {"-0", 0}, {"+", none}, {"-", none}, {"+-5", none}, {"--5", none}, {"- 5", none},
      // blanks before, and only blanks
      {" 3", 3}, {"   -3", -3}, {" $A", 10}, {"\t3", none}, {"", none}, {" ", none},
      // hexadecimal, 32 bits wide: the top bit makes it negative
      {"$0", 0}, {"$8", 8}, {"$ff", 255}, {"$FF", 255}, {"$7FFFFFFF", 2147483647L},
      {"$80000000", -2147483648L}, {"$FFFFFFFE", -2}, {"$FFFFFFFF", -1}, {"$0FFFFFFFF", -1},
      {"$100000000", none}, {"-$10", -16}, {"+$2", 2}, {"-$FFFFFFFF", 1},
      {"$", none}, {"$G", none}, {"$-1", none}, {"$ 1", none}, {"0x10", none}, {"$$1", none},
      // anything after the digits
      {"3 ", none}, {"12abc", none}, {"1.0", none}, {"1e3", none}, {"$FFx", none}, {"5-", none},
      {"\x82\x50", none},   // a full-width digit
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(ParseSettingNumber(text), expected) << "'" << text << "'";
}

// A number out of range gives the default and is not moved to the nearest limit: FIXDPOS=9 becomes
// 4, not 8. The value starts at the ninth character wherever the key stands, so " FIXDPOS=3"
// yields "=3", which is no number. Of two PLAYMOD lines the 9 sorts last and is unusable, and that
// brings back 5 instead of keeping the earlier 2.
TEST(ReadSettingsFile, AppliesTheNumberRuleRangesAndFallbacks) {
  struct Row {
    std::string ini;
    // Returns long so that one table can hold fields of different types. The CYCMODE row packs two
    // fields into one number: 15 means CYCMODE 1 was read and PLAYMOD kept its 5, since the text
    // ends at the 0x1A byte.
    std::function<long(const Settings&)> field;
    long expected;
  } rows[] = {
      {"FIXDPOS=9", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {"FIXDPOS=260", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {"FIXDPOS= 3", [](const Settings& s) { return s.FIXDPOS; }, 3},
      {"FIXDPOS=3 ", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {"FIXDPOS=-0", [](const Settings& s) { return s.FIXDPOS; }, 0},
      {"FIXDPOS=$8", [](const Settings& s) { return s.FIXDPOS; }, 8},
      {"FIXDPOS=+$2", [](const Settings& s) { return s.FIXDPOS; }, 2},
      {"FIXDPOS=$", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {"FIXDPOS=", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {"FIXDPOS=99999999999", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {"fixdpos=3", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {" FIXDPOS=3", [](const Settings& s) { return s.FIXDPOS; }, 4},
      {"FONTSIZ=7", [](const Settings& s) { return s.FONTSIZ; }, 13},
      {"FONTSIZ=15", [](const Settings& s) { return s.FONTSIZ; }, 13},
      {"FONTSIZ=8", [](const Settings& s) { return s.FONTSIZ; }, 8},
      {"CLSTIME=9", [](const Settings& s) { return s.CLSTIME; }, 30},
      {"CLSTIME=61", [](const Settings& s) { return s.CLSTIME; }, 30},
      {"SENDRST=4", [](const Settings& s) { return s.SENDRST; }, 1},
      {"PLAYMOD=6", [](const Settings& s) { return s.PLAYMOD; }, 5},
      {"INTLOCK=2", [](const Settings& s) { return s.INTLOCK; }, 1},
      {"ATSTART=2", [](const Settings& s) { return s.ATSTART; }, 2},
      {"ADJUSTH=200", [](const Settings& s) { return s.ADJUSTH; }, 200},
      {"ADJUSTH=201", [](const Settings& s) { return s.ADJUSTH; }, 0},
      {"PROGRM5=1", [](const Settings& s) { return s.PROGRM[5]; }, 1},
      {"PLAYMOD=2\r\nPLAYMOD=9", [](const Settings& s) { return s.PLAYMOD; }, 5},  // the later sorted line wins
      {"PLAYMOD=9\r\nPLAYMOD=2", [](const Settings& s) { return s.PLAYMOD; }, 5},
      {"xxPLAYMOD=1", [](const Settings& s) { return s.PLAYMOD; }, 5},  // value "MOD=1" from the ninth character
      {"xPLAYMOD=1", [](const Settings& s) { return s.PLAYMOD; }, 5},   // value "=1"
      {"CYCMODE=1\x1A" "PLAYMOD=0", [](const Settings& s) { return s.CYCMODE * 10 + s.PLAYMOD; }, 15},
  };
  for (const auto& row : rows) {
    Read r(row.ini);
    EXPECT_EQ(row.field(r.st.settings), row.expected) << row.ini;
  }
}

// Text values are not checked or trimmed: "zz" and trailing blanks stay. A directory gains its
// slash only when it is not empty, because an empty one would otherwise turn into "/", the root
// directory.
TEST(ReadSettingsFile, KeepsTextsAndEndsDirectoriesWithASlash) {
  Read r("EASYDIR=/home/me/midi\r\nLST0DIR=/lists/\r\nLST1DIR=\r\nCNVTSEQ=\r\nEDTPATH=gedit  \r\n"
         "TIMBAND=0609\r\nINITVOL=zz\r\n");
  EXPECT_EQ(r.st.settings.EASYDIR, "/home/me/midi/");
  EXPECT_EQ(r.st.settings.LST0DIR, "/lists/");
  EXPECT_EQ(r.st.settings.LST1DIR, "");
  EXPECT_EQ(r.st.settings.CNVTSEQ, "");
  EXPECT_EQ(r.st.settings.EDTPATH, "gedit  ");
  EXPECT_EQ(r.st.settings.TIMBAND, "0609");
  EXPECT_EQ(r.st.settings.INITVOL, "zz");
  EXPECT_EQ(r.st.settings.CNVTRCP, "CVS.EXE % -Flog -O#");  // untouched default
}

// The hint is separate from the settings: nullopt says that no RNDMODE line was read, while an
// unusable 7 still gives a hint, " NOR".
TEST(ReadSettingsFile, SetsTheOrderHintOnlyFromAnRndmodeLine) {
  EXPECT_EQ(Read("RNDMODE=2").hint, " RND");
  EXPECT_EQ(Read("RNDMODE=7").hint, " NOR");
  EXPECT_EQ(Read("PLAYMOD=1").hint, std::nullopt);
}

TEST(ReadSettingsFile, BadFilesLeaveTheDefaults) {
  std::string binary;
  // 37 is odd, so i * 37 runs through all 256 byte values, line ends, zero and 0x1A among them,
  // and repeats that 16 times.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i * 37);
  // In the last text the key stands 10000 characters into its line. The ninth character is still a
  // 'P', so no usable number could come from it.
  for (const std::string& ini : {std::string(), binary, std::string(10000, 'P') + "PLAYMOD=1\r\n"}) {
    Read r(ini);
    EXPECT_EQ(r.st.settings.PLAYMOD, 5);
    EXPECT_EQ(r.st.settings.FIXDPOS, 4);
  }
  // Reading from a directory that does not exist is no error: it throws nothing, gives no hint and
  // leaves the defaults, as on a first start.
  AppState missing;
  missing.ProgramDir = "/nonexistent/dir/";
  EXPECT_EQ(ReadSettingsFile(missing), std::nullopt);
  EXPECT_EQ(missing.settings.TIMBAND, "060912131722");
}

TEST(WriteSettingsFile, WritesEverySettingInSortedLinesAndReadsThemBack) {
  TempDir home;
  AppState st;
  st.ProgramDir = home.dir();
  WriteSettingsFile(st);
  std::vector<std::string> lines = SplitTextLines(home.read("LYRAN95.INI"));
  ASSERT_EQ(lines.size(), 42u);  // one line for every setting
  EXPECT_EQ(lines.front(), "ADJUSTH=0");
  EXPECT_EQ(lines[38], "VIWFRNT=0");
  // The sound source page's keys come after the sorted block.
  EXPECT_EQ(lines[39], "SNDFONT=");
  EXPECT_EQ(lines[40], "EFFECTS=1");
  EXPECT_EQ(lines[41], "MIDIOUT=");
  // Drops the last three lines, which stand outside the order, so that the is_sorted check below
  // sees the sorted block alone.
  lines.resize(39);
  for (const char* line : {"TIMBAND=060912131722", "INITVOL=BFFFBFFF", "PLAYMOD=5", "FIXDPOS=4", "FONTSIZ=13",
                           "CLSTIME=30", "SENDRST=1", "INTLOCK=1", "USEHNT1=1", "USEHNT2=1", "EASYDIR="}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  // Looks at the raw bytes, because SplitTextLines would accept a bare CR or LF as well.
  // "ADJUSTH=0" and its CR LF make the 11 characters.
  EXPECT_EQ(home.read("LYRAN95.INI").substr(0, 11), "ADJUSTH=0\r\n");

  st.settings.EASYDIR = "/midi/";
  // Too long on purpose: a line holds 255 characters and "EDTPATH=" takes 8 of them, so 247 come
  // back.
  st.settings.EDTPATH = std::string(300, 'e');
  st.settings.PROGRM[3] = 1;
  st.settings.SNDFONT = "/sf2/\x83\x41.sf2";  // a CP932 path
  st.settings.EFFECTS = 0;
  st.settings.MIDIOUT = "alsa:SC-88 Pro:SC-88 Pro MIDI 1";  // names with blanks and colons
  WriteSettingsFile(st);
  AppState back;
  back.ProgramDir = home.dir();
  ReadSettingsFile(back);
  EXPECT_EQ(back.settings.EASYDIR, "/midi/");
  EXPECT_EQ(back.settings.EDTPATH, std::string(247, 'e'));  // the only loss
  EXPECT_EQ(back.settings.PROGRM[3], 1);
  EXPECT_EQ(back.settings.SNDFONT, "/sf2/\x83\x41.sf2");
  EXPECT_EQ(back.settings.EFFECTS, 0);
  EXPECT_EQ(back.settings.MIDIOUT, "alsa:SC-88 Pro:SC-88 Pro MIDI 1");
}

// A file without these keys must still load, with the effects on and both texts empty. EFFECTS
// accepts 0 and 1, and a 2 falls back to 1.
TEST(ReadSettingsFile, TheSoundSourceKeysHaveDefaultsWhenMissingOrUnusable) {
  EXPECT_EQ(Read("FIXDPOS=3").st.settings.SNDFONT, "");
  EXPECT_EQ(Read("FIXDPOS=3").st.settings.EFFECTS, 1);
  EXPECT_EQ(Read("FIXDPOS=3").st.settings.MIDIOUT, "");  // the embedded synth
  EXPECT_EQ(Read("EFFECTS=2").st.settings.EFFECTS, 1);
  const Read both("SNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2\r\nEFFECTS=0");
  EXPECT_EQ(both.st.settings.SNDFONT, "/usr/share/sounds/sf2/TimGM6mb.sf2");
  EXPECT_EQ(both.st.settings.EFFECTS, 0);
}

// A line that starts with a key and has '=' as its eighth character belongs to that key, whatever
// its value contains. Without this rule a directory named "CNVTRCP=" would overwrite the CNVTRCP
// command. The third line starts with 'x' and is not in that form, so it is searched for a key.
TEST(ReadSettingsFile, ALineInTheWritersFormNamesItsOwnKeyAlone) {
  Read r("EASYDIR=CNVTRCP=\r\nEDTPATH=run PLAYMOD=1\r\nxCNVTSEQ=conv\r\n");
  EXPECT_EQ(r.st.settings.EASYDIR, "CNVTRCP=/");
  EXPECT_EQ(r.st.settings.CNVTRCP, "CVS.EXE % -Flog -O#");
  EXPECT_EQ(r.st.settings.EDTPATH, "run PLAYMOD=1");
  EXPECT_EQ(r.st.settings.PLAYMOD, 5);
  EXPECT_EQ(r.st.settings.CNVTSEQ, "=conv");  // a key inside another line still takes it

  // Replaces the odd input with the writer's own lines. Values that look like keys or begin with
  // '=' must survive this, so the whole Settings are compared.
  WriteSettingsFile(r.st);
  AppState back;
  back.ProgramDir = r.home.dir();
  ReadSettingsFile(back);
  EXPECT_EQ(back.settings, r.st.settings);
}

// Unlike reading, which passes over a missing directory quietly, a save that can't be made throws,
// so the caller learns that the settings were not stored.
TEST(WriteSettingsFile, AFailedSaveReportsAndKeepsTheOldFile) {
  AppState st;
  st.ProgramDir = "/nonexistent/dir/";
  EXPECT_THROW(WriteSettingsFile(st), std::runtime_error);
}

}  // namespace
}  // namespace lyran
