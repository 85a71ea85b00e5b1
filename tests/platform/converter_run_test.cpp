// A real converter run: a shell script in a temporary ProgramDir, named as the template
// names it, started without a shell in between, whose MIDI file then plays through single
// play into the real FluidSynth device. And how the runner reports, refuses and ends
// programs.
#include "platform/spawn_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "convert/auto_convert.h"
#include "convert/transport_single_play.h"
#include "core/cp932.h"
#include "core/file_system.h"
#include "platform/device_fixture.h"
#include "platform/system_file_probe.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "support/fakes.h"

namespace lyran::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteProgram(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms::owner_all);
}

// Runs what is posted until `done` holds or ten seconds pass.
template <typename Done>
bool RunUntil(PostQueue& queue, Done done) {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    queue.WaitAndRun(20ms);
  }
  return done();
}

// Gone, or a zombie, which runs no more. The file may vanish while it is read.
bool ProcessGone(pid_t pid) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return true;
  char text[512] = {};
  std::size_t got = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  const char* paren = std::strrchr(text, ')');
  return got == 0 || (paren && paren[1] == ' ' && paren[2] == 'Z');
}

bool AnyFileNamed(const fs::path& dir, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename() == name) return true;
  return false;
}

// AUTOVOL is 0 here, so the song start never turns to the volume.
struct UnusedSongVolume : SongVolume {
  void ApplySongVolume(const std::string&) override {}
  void RestoreReferenceVolume() override {}
};

class TargetAnswer : public TargetDirectoryChooser {
 public:
  TargetAnswer(AppState& st, std::string answer) : st_(st), answer_(std::move(answer)) {}
  void ChooseTargetDirectory() override { st_.DirectoryChoice = answer_; }

 private:
  AppState& st_;
  std::string answer_;
};

// The converter records its arguments, waits until the test lets it go, and copies a
// MIDI file to the source's name with .MID in the directory after -O.
const char kConverterScript[] = R"(#!/bin/sh
printf '%s' "$#" > "$0.argc"
printf '%s' "$1" > "$0.arg1"
while [ ! -e "$0.go" ]; do sleep 0.02; done
for a; do case "$a" in -O*) out="${a#-O}";; esac; done
name="${1##*/}"
cp -- "$0.song" "$out${name%%.*}.MID"
)";

class ConverterRunTest : public ::testing::Test {
 protected:
  ConverterRunTest() {
    for (const char* sub : {"prog", "songs", "out", "cwd"}) fs::create_directories(root / sub);
    oldCwd = fs::current_path();
    fs::current_path(root / "cwd");   // where a shell would have made its files
    st.ProgramDir = *Cp932Name(root / "prog") + "/";
    st.settings.SENDRST = 0;
    device.SetNoticeHandler([this] { transport.MediaPlayer1Notify(); });
    WriteProgram(root / "prog" / "CVS.EXE", kConverterScript);
    std::ofstream(root / "prog" / "CVS.EXE.song", std::ios::binary) << Chord(960, 0);
  }
  ~ConverterRunTest() override { fs::current_path(oldCwd); }

  // The script's files beside it.
  fs::path Beside(const std::string& tail) const { return root / "prog" / ("CVS.EXE" + tail); }

  TempDir dir;
  fs::path root = fs::path(dir.PathOf(""));
  fs::path oldCwd;
  PostQueue queue;
  AppState st;
  FluidSequencer device{PulledConfig(), queue.Poster()};
  FakeVolumeDevice volume;
  FakeMainView main;
  FakePlayListView view;
  FakeMessages messages;
  FakeRandom random;
  FakeClock clock;
  FakeDirectoryChooser directories{st};
  FakeArtistChooser artists;
  ArtistLists artistLists;
  FakeTimer openTimer, introTimer;
  PlayerContext ctx{st, device, volume, main, view, messages, random, clock,
                    directories, artists, artistLists, openTimer, introTimer};
  UnusedSongVolume songVolume;
  SongStarter starter{ctx, songVolume, ""};
  Transport transport{ctx, starter};
  TransportSinglePlay single{transport};
  SystemFileProbe files;
  SpawnRunner runner{queue.Poster()};
  TargetAnswer target{st, *Cp932Name(root / "out")};
  AutoConvert convert{st, {files, runner, main, messages, target, single}};
};

TEST_F(ConverterRunTest, HostileSourceNameIsOneArgumentAndTheResultPlays) {
  const std::string current = dir.Write("songs/CURRENT.MID", Chord(480 * 40));
  const std::string stem = Sjis("曲 a;b $(touch PWNED) `touch PWNED` \"q\" 'r' #1 %2\nend");
  const std::string source = *Cp932Name(root / "songs") + "/" + stem + ".RCP";
  std::ofstream(FsPath(source)) << "RCP";

  single.PlayAlone(current);
  ASSERT_EQ(device.Mode(), DeviceMode::Playing);
  convert.PlayChosenFile(source);
  EXPECT_EQ(main.displays.back(), (std::pair<std::string, int>{".. AUTO CONVERT", 1}));

  // While the converter waits, the current song goes on.
  ASSERT_TRUE(RunUntil(queue, [&] { return fs::exists(Beside(".arg1")); }));
  Audio meanwhile = Pull(device, queue, 44100);
  EXPECT_GT(meanwhile.PeakLeft(), 0.01);
  EXPECT_EQ(device.FileName(), current);
  EXPECT_EQ(ReadText(Beside(".argc")), "3");
  EXPECT_EQ(ReadText(Beside(".arg1")), Cp932ToUtf8(source));

  std::ofstream(Beside(".go")) << "";
  const std::string output = *Cp932Name(root / "out") + "/" + stem + ".MID";
  ASSERT_TRUE(RunUntil(queue, [&] { return device.FileName() == output; }));
  EXPECT_EQ(device.Mode(), DeviceMode::Playing);
  EXPECT_TRUE(transport.Run().SinglePlay());
  EXPECT_EQ(st.MainListBox.Lines(), std::vector<std::string>{output});
  EXPECT_GT(Pull(device, queue, 44100).PeakLeft(), 0.01);
  EXPECT_TRUE(messages.shown.empty());

  EXPECT_FALSE(AnyFileNamed(root, "PWNED"));
  EXPECT_FALSE(AnyFileNamed(oldCwd, "PWNED"));
}

// A converter file that the system cannot start: ".. AUTO CONVERT", then the failure.
TEST_F(ConverterRunTest, ConverterThatCannotStart) {
  WriteProgram(root / "prog" / "CVS.EXE", "#!/nonexistent/interpreter\n");
  convert.PlayChosenFile(*Cp932Name(root / "songs") + "/TUNE.RCP");
  ASSERT_GE(main.displays.size(), 2u);
  EXPECT_EQ(main.displays[main.displays.size() - 2].first, ".. AUTO CONVERT");
  EXPECT_EQ(main.displays.back().first, Sjis(".. コンバートに失敗"));
}

TEST(SpawnRunnerTest, ReportsHowProgramsEnd) {
  PostQueue queue;
  SpawnRunner runner(queue.Poster());
  const std::pair<std::vector<std::string>, ProgramEnd> cases[] = {
      {{"true"}, {false, 0}},   // found by the program search
      {{"/bin/sh", "-c", "exit 3"}, {false, 3}},
      {{"/bin/sh", "-c", "kill -TERM $$"}, {true, SIGTERM}},
  };
  for (const auto& [words, expected] : cases) {
    std::optional<ProgramEnd> end;
    ASSERT_TRUE(runner.Start(words, [&](ProgramEnd e) { end = e; })) << words.back();
    EXPECT_FALSE(end) << "reported inside Start";
    ASSERT_TRUE(RunUntil(queue, [&] { return end.has_value(); })) << words.back();
    EXPECT_EQ(end->signalled, expected.signalled) << words.back();
    EXPECT_EQ(end->code, expected.code) << words.back();
  }
}

// A file that is no program is refused, not handed to a shell to read.
TEST(SpawnRunnerTest, RefusesWhatItCannotStart) {
  TempDir dir;
  fs::path root = dir.PathOf("");
  WriteProgram(root / "notaprogram", "touch " + (root / "PWNED").string() + "\n");
  PostQueue queue;
  SpawnRunner runner(queue.Poster());
  bool ended = false;
  auto onEnd = [&](ProgramEnd) { ended = true; };
  EXPECT_FALSE(runner.Start({(root / "notaprogram").string()}, onEnd));
  EXPECT_FALSE(runner.Start({(root / "missing").string()}, onEnd));
  EXPECT_FALSE(runner.Start({"lyran-no-such-program-anywhere"}, onEnd));
  EXPECT_FALSE(runner.Start({}, onEnd));
  queue.WaitAndRun(100ms);
  EXPECT_FALSE(ended);
  EXPECT_FALSE(fs::exists(root / "PWNED"));

  SystemFileProbe probe;
  WriteProgram(root / "prog", "#!/bin/sh\n");
  std::ofstream(root / "plain") << "x";
  EXPECT_TRUE(probe.IsExecutable((root / "prog").string()));
  EXPECT_FALSE(probe.IsExecutable((root / "plain").string()));
  EXPECT_FALSE(probe.IsExecutable(root.string()));
  EXPECT_TRUE(probe.Exists((root / "plain").string()));
}

// The program ignores SIGPIPE's and SIGXFSZ's defaults for itself; a converter starts
// with them as a shell would leave them, so that it ends as it was written to.
TEST(SpawnRunnerTest, AConverterGetsNoIgnoredSignals) {
  TempDir dir;
  const fs::path status = dir.PathOf("status");
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  const auto oldSize = std::signal(SIGXFSZ, SIG_IGN);
  PostQueue queue;
  SpawnRunner runner(queue.Poster());
  bool ended = false;
  ASSERT_TRUE(runner.Start({"/bin/sh", "-c", "grep SigIgn /proc/self/status > \"$0\"", status.string()},
                           [&](ProgramEnd) { ended = true; }));
  std::signal(SIGPIPE, oldPipe);
  std::signal(SIGXFSZ, oldSize);
  ASSERT_TRUE(RunUntil(queue, [&] { return ended; }));
  // The grep's own mask, in hexadecimal: bit n - 1 for signal n.
  const std::string line = ReadText(status);
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
}

// A converter that never ends keeps the program free; the program's end neither waits
// for it nor leaves it or its children running, and its report is dropped.
TEST(SpawnRunnerTest, EndOfTheProgramEndsWhatStillRuns) {
  TempDir dir;
  fs::path pids = dir.PathOf("pids");
  PostQueue queue;
  bool ended = false;
  auto runner = std::make_unique<SpawnRunner>(queue.Poster());
  ASSERT_TRUE(runner->Start({"/bin/sh", "-c", "sleep 1000 & echo $$ $! > \"$0\"; wait", pids.string()},
                            [&](ProgramEnd) { ended = true; }));
  ASSERT_TRUE(RunUntil(queue, [&] { return ReadText(pids).find('\n') != std::string::npos; }));
  pid_t shell = 0, child = 0;
  std::istringstream(ReadText(pids)) >> shell >> child;
  ASSERT_GT(child, 0);
  queue.WaitAndRun(50ms);
  EXPECT_FALSE(ended);

  runner.reset();
  EXPECT_TRUE(RunUntil(queue, [&] { return ProcessGone(shell) && ProcessGone(child); }));
  queue.WaitAndRun(50ms);
  EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace lyran::test
