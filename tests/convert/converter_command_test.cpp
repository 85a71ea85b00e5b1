/*
 * Checks the functions that turn a chosen path and the settings into a converter call, without
 * running anything. SongFileKindOf sorts the path, ConverterTemplate picks the template,
 * OutputDirectory reads the dialog's answer, BuildConverterCommand fills the template into
 * separate words, and ConverterOutputFile tells which file to expect afterwards.
 */
#include "convert/converter_command.h"

#include <gtest/gtest.h>

#include "core/cp932.h"
#include "player/doc_tool.h"

namespace lyran {
namespace {

using Words = std::vector<std::string>;

// The extension starts after the first "." of the name behind the last "/", so TUNE.V2.RCP has
// V2.RCP and matches nothing.
TEST(ConverterCommandTest, ChosenFileKindByItsExtension) {
  const std::pair<const char*, SongFileKind> cases[] = {
      {"/songs/TUNE.MID", SongFileKind::Midi},
      {"/songs/tune.mid", SongFileKind::Midi},          // letter case is ignored
      {"/songs/TUNE.RCP", SongFileKind::Foreign},
      {"/songs/tune.Seq", SongFileKind::Foreign},
      {"/songs/TUNE.V2.RCP", SongFileKind::NotTarget},  // the extension is V2.RCP
      {"/my.dir/tune.sng", SongFileKind::Foreign},      // a directory's "." does not count
      {"/media/C:/MY.DIR/TUNE.MM2", SongFileKind::Foreign},
      {"/songs/TUNE.TXT", SongFileKind::NotTarget},
      {"/songs/TUNE.", SongFileKind::NotTarget},
      {"/songs/README", SongFileKind::NotTarget},
      {"/songs/MID", SongFileKind::Midi},               // no ".": the whole name is looked up
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(SongFileKindOf(path), kind) << path;
}

// Every setting holds a text of its own, so a wrong pick shows at once. The lookup does not repeat
// the check of SongFileKindOf: A.D.RCP gets a template here, though a name with two dots is no
// target there.
TEST(ConverterCommandTest, TemplateByExtension) {
  Settings s;
  s.CNVTRCP = "rcp", s.CNVTMCP = "mcp", s.CNVTR36 = "r36", s.CNVTSNG = "sng";
  s.CNVTMM2 = "mm2", s.CNVTMMC = "mmc", s.CNVTSEQ = "seq";
  const std::pair<const char*, const char*> cases[] = {
      {"/s/A.RCP", "rcp"}, {"/s/A.MCP", "mcp"}, {"/s/A.R36", "r36"},       {"/s/A.SNG", "sng"},
      {"/s/A.MM2", "mm2"}, {"/s/A.MMC", "mmc"}, {"/s/a.seq", "seq"},       {"/my.dir/tune.sng", "sng"},
      {"/s/A.D.RCP", "rcp"},  // matched in the lookup only, so the .RCP template
  };
  for (const auto& [path, templ] : cases) EXPECT_EQ(ConverterTemplate(s, path), templ) << path;
}

// The two list directories are taken as they stand, even when empty. A typed directory gets a
// closing "/" unless it ends in one, so "/" does not become "//".
TEST(ConverterCommandTest, OutputDirectoryFromTheDialogsAnswer) {
  Settings s;
  s.LST0DIR = "/midi/";
  s.LST1DIR = "";
  EXPECT_EQ(OutputDirectory(s, "0"), "/midi/");
  EXPECT_EQ(OutputDirectory(s, "1"), "");
  EXPECT_EQ(OutputDirectory(s, "/home/u/out"), "/home/u/out/");
  EXPECT_EQ(OutputDirectory(s, "/"), "/");
}

// The converter's name is all the text up to the one blank before "%", and without such a name
// there is no command. The word holding "#" is the last one used: what follows the mark, in that
// word or later, is dropped. A word left empty by an empty directory drops out too, as in "-O #".
TEST(ConverterCommandTest, CommandWords) {
  const std::string S = "/songs/TUNE.RCP";
  struct Case {
    const char* templ;
    std::string outputDir;
    std::optional<Words> words;
  } cases[] = {
      {"CVS.EXE % -Flog -O#", "/midi/", Words{"/prog/CVS.EXE", S, "-Flog", "-O/midi/"}},
      {"SNG2S.EXE % /O#", "/m/", Words{"/prog/SNG2S.EXE", S, "/O/m/"}},
      {"CVS.EXE % -Flog -O#", "", Words{"/prog/CVS.EXE", S, "-Flog", "-O"}},   // empty LST0DIR
      {"CVS.EXE % -O # ignored words", "/m/", Words{"/prog/CVS.EXE", S, "-O", "/m/"}},
      {"CVS.EXE % -O #", "", Words{"/prog/CVS.EXE", S, "-O"}},
      {"CVS.EXE %.log -q \"a b\" -O#x", "/m/", Words{"/prog/CVS.EXE", S + ".log", "-q", "a b", "-O/m/"}},
      {"CVS.EXE % -O\"#\"", "/m/", Words{"/prog/CVS.EXE", S, "-O/m/"}},
      {"My Conv % -O#", "/m/", Words{"/prog/My Conv", S, "-O/m/"}},    // the name is one word
      {"cvt % -v", "/m/", Words{"cvt", S, "-v"}},                       // no "#": the program search
      {"CVS.EXE  % -O#", "/m/", Words{"/prog/CVS.EXE ", S, "-O/m/"}},  // two blanks: a name ending in one
      {"CVS.EXE -O#", "/m/", std::nullopt},
      {"% -O#", "/m/", std::nullopt},
      {" % -O#", "/m/", std::nullopt},
      {"", "/m/", std::nullopt},
  };
  for (const auto& c : cases) {
    auto command = BuildConverterCommand(c.templ, S, c.outputDir, "/prog/");
    ASSERT_EQ(command.has_value(), c.words.has_value()) << c.templ;
    if (!command) continue;
    EXPECT_EQ(command->words, *c.words) << c.templ;
    // The expected name stops one character short of "%": in "cvt % -v" the mark is at 4, so 3
    // characters remain and the converter is /prog/cvt, even though the command's first word is
    // the bare cvt.
    EXPECT_EQ(command->converter, "/prog/" + std::string(c.templ).substr(0, std::string(c.templ).find('%') - 1));
  }
}

// Blanks, quotes, marks and shell characters of the paths reach the converter as they
// are, each path inside the one word that held its mark.
TEST(ConverterCommandTest, PathsStayWholeWhateverTheyHold) {
  // The source holds "#1" and "%2" and the directory holds "#1" and "%" themselves. They must not
  // be filled in a second time, and the blanks and quotes must not split a word, as they would if
  // the paths went in before the splitting.
  const std::string source = Sjis("/曲 集/a \"b\" 'c' #1 %2 $(touch x) `y`;\nz.RCP");
  const std::string dir = Sjis("/出力 #1/\"q\" %/");
  auto command = BuildConverterCommand("CVS.EXE % -Flog -O#", source, dir, "/prog dir/");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->words, (Words{"/prog dir/CVS.EXE", source, "-Flog", "-O" + dir}));
}

// The words after the source are those of the document tool's splitting.
TEST(ConverterCommandTest, SplitsLikeTheDocumentTool) {
  // No template here has a "#", so the first word is the bare "C" and the output directory plays
  // no part.
  for (const char* rest : {"-a b", "\"x y\" z", "a\" b \"c", "x \"\" y", "  a\t b  ", "\"unclosed q"}) {
    auto command = BuildConverterCommand(std::string("C % ") + rest, "SRC", "", "/p/");
    ASSERT_TRUE(command);
    Words expected{"C", "SRC"};
    for (const std::string& word : SplitCommandWords(rest)) expected.push_back(word);
    EXPECT_EQ(command->words, expected) << rest;
  }
}

// The name is cut at its first "." and gets ".MID" in capitals whatever the source's case:
// tune.sng gives tune.MID, and A.D.RCP gives A.MID.
TEST(ConverterCommandTest, OutputFile) {
  EXPECT_EQ(ConverterOutputFile("/songs/TUNE.RCP", "/midi/"), "/midi/TUNE.MID");
  EXPECT_EQ(ConverterOutputFile("/my.dir/tune.sng", "/out/"), "/out/tune.MID");
  EXPECT_EQ(ConverterOutputFile("/songs/TUNE.RCP", ""), "TUNE.MID");
  EXPECT_EQ(ConverterOutputFile("/s/A.D.RCP", "/m/"), "/m/A.MID");
}

}  // namespace
}  // namespace lyran
