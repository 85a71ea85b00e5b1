// Play to first sound with a 100 000-song list, in the real program: the program's own
// windows, devices and wiring (lyran::Program, as main() builds it), its play list
// window shown by Play, its sound into a WAV file. Each run is a fresh process that
// starts the program, waits until it sits idle, clicks the bar's Play button and times
// until the first sounding sample reaches the WAV file; it also takes the growth of the
// process's resident memory from before Play to half a second after the first sound.
// Each run's baseline is read-and-sort: the same process, idle, reads the list file and
// sorts its lines once, right before the click, and gives the memory back: on this
// shared machine the speed of a process moves by a factor of three from one start to the
// next (by the core it lands on), so a baseline from another process would say more
// about the cores than about the program. In turns with the runs in NOR, NEW and RND:
// the same Play with a list of one song (what the synth itself adds when the song
// starts, so that the list's own cost is the difference). Prints min / median / max of
// each figure and of the ratios run by run.
// Usage: play_list_bench [repetitions] [soundfont]   (default 9, LYRAN95_SOUNDFONT or
//        the program's default)
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/midi_file.h"
#include "app/program.h"
#include "core/string_list.h"
#include "platform/freed_memory.h"
#include "playlist/list_entry.h"
#include "spread.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kEntries = 100000;
constexpr int kIdleMs = 2500;      // after the bar is shown, before Play
constexpr int kSettleMs = 500;     // after the first sound, before memory is read again

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The first sample that is not silence in the WAV file, by polling it; true when found
// before the deadline.
bool WaitForSound(const std::string& wav, Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    int fd = open(wav.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      std::vector<int16_t> samples(1 << 16);
      ssize_t got = pread(fd, samples.data(), samples.size() * 2, 44);
      close(fd);
      for (ssize_t i = 0; i < got / 2; ++i)
        if (samples[static_cast<std::size_t>(i)] != 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name)) return w;
  return nullptr;
}

// Reads the list file and sorts its lines once; the time in ms.
double ReadAndSortOnce(const std::string& file) {
  const Clock::time_point start = Clock::now();
  lyran::StringList lines;
  lines.LoadFromFile(file);
  lines.SetSorted(true);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (lines.Count() == 0) std::fprintf(stderr, "play_list_bench: the list is empty\n");
  return ms;
}

// The child that runs the program: prints "<ms to first sound> <growth KB> <baseline ms>".
int RunProgram(char** argv) {
  // The program reads its own parameters as list directories: it is given none.
  static int argc = 1;
  QApplication app(argc, argv);
  lyran::Program program(app);
  const std::string wav = qEnvironmentVariable("LYRAN95_AUDIO_FILE").toStdString();
  // A message box means the run went wrong: say what it says and end.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      std::fprintf(stderr, "play_list_bench: the program says: %s\n", qPrintable(box->text()));
      std::_Exit(1);
    }
  });
  boxes.start(100);
  QTimer::singleShot(0, &app, [&] {
    QTimer::singleShot(kIdleMs, &app, [&] {
      QWidget* main = TopLevel("MainForm");
      auto* play = main ? main->findChild<QAbstractButton*>(QStringLiteral("PlayBitBtn")) : nullptr;
      if (!play) {
        std::fprintf(stderr, "play_list_bench: no PlayBitBtn\n");
        QCoreApplication::exit(1);
        return;
      }
      const double baseMs = ReadAndSortOnce(qEnvironmentVariable("LYRAN95_HOME").toStdString() + "/LYRAN.DT0");
      lyran::ReturnFreedMemory();
      const long before = ResidentKb();
      std::atomic<bool> sounded{false};
      const Clock::time_point start = Clock::now();
      std::atomic<double> ms{-1};
      std::thread watch([&] {
        if (WaitForSound(wav, start + std::chrono::seconds(20))) {
          ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        sounded = true;
      });
      play->click();
      // The window's rows paint while the first sound is awaited, as they would.
      while (!sounded) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      watch.join();
      QTimer::singleShot(kSettleMs, &app, [&, before, baseMs, ms = ms.load()] {
        std::printf("%.3f %ld %.3f\n", ms, ResidentKb() - before, baseMs);
        std::fflush(stdout);
        QCoreApplication::exit(ms < 0 ? 1 : 0);
      });
    });
  });
  return program.Run();
}

// Runs this program again with the arguments and environment; its one line of output.
std::string RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv{const_cast<char*>(self.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  all.insert(all.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t got = 0;
  while (!failed && (got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(got));
  close(out[0]);
  int status = 0;
  if (!failed) waitpid(pid, &status, 0);
  if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return text;
}

// A list like a large real one (as the queue benchmark's): a tenth new-marked, mostly M,
// some L, S and R; every entry names the one song, so whichever comes first plays.
std::string ListText(const std::string& song, int entries) {
  std::mt19937 gen(2024);
  std::string text;
  for (int i = 0; i < entries; ++i) {
    static const char* marks[] = {"!1 ", "!2 ", "!3 "};
    static const char ranks[] = {'0', '0', '1', '1', '1', '1', '1', '2', '2', '1'};
    std::string title = gen() % 10 == 0 ? marks[gen() % 3] : "";
    title += "Song " + std::to_string(gen() % 1000000) + " by Artist" + std::to_string(gen() % 3000);
    text += title + "\t" + song + "\t" + lyran::FormatAutoVolume(static_cast<int>(gen() % 11) - 5) + "\t" +
            ranks[gen() % 10] + "\r\n";
  }
  return text;
}

struct Setup {
  std::string home;
  std::vector<std::string> env;
};

Setup MakeHome(const fs::path& root, const char* name, const std::string& listText, int order,
               const std::string& runtime) {
  const fs::path home = root / name;
  fs::create_directories(home);
  std::ofstream(home / "LYRAN.DT0", std::ios::binary) << listText;
  std::ofstream(home / "LYRAN95.INI", std::ios::binary)
      << "PLAYMOD=0\r\nRNDMODE=" << order << "\r\nCYCMODE=0\r\nSENDRST=0\r\nINTLOCK=1\r\nATSTART=0\r\n";
  return {home.string(),
          {"LYRAN95_HOME=" + home.string(), "LYRAN95_AUDIO_DRIVER=file",
           "LYRAN95_AUDIO_FILE=" + (home / "out.wav").string(), "QT_QPA_PLATFORM=offscreen",
           "XDG_RUNTIME_DIR=" + runtime}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--program") == 0) return RunProgram(argv);
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  if (argc > 2) setenv("LYRAN95_SOUNDFONT", argv[2], 1);

  const fs::path root = fs::temp_directory_path() / ("lyran_play_list_bench." + std::to_string(getpid()));
  const fs::path runtime = root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path song = root / "music" / "collection" / "a song of the large list.mid";
  fs::create_directories(song.parent_path());
  std::ofstream(song, std::ios::binary) << lyran::test::SimpleSong(60, 40, 240);
  const std::string big = ListText(song.string(), kEntries);
  const Setup nor = MakeHome(root, "nor", big, 0, runtime.string());
  const Setup fresh = MakeHome(root, "new", big, 1, runtime.string());
  const Setup rnd = MakeHome(root, "rnd", big, 2, runtime.string());
  const Setup one = MakeHome(root, "one", ListText(song.string(), 1), 0, runtime.string());
  const std::string listFile = nor.home + "/LYRAN.DT0";
  const double fileKb = double(fs::file_size(listFile)) / 1024;

  struct Figures {
    std::vector<double> ms, kb, base;
  } norRuns, newRuns, rndRuns, oneRuns;
  auto play = [](const Setup& s, Figures& f) {
    fs::remove(s.home + "/out.wav");   // the sound of the run before is no first sound
    const std::string out = RunChild({"--program"}, s.env);
    double ms = -1, base = -1;
    long kb = 0;
    if (std::sscanf(out.c_str(), "%lf %ld %lf", &ms, &kb, &base) != 3 || ms < 0) return false;
    f.ms.push_back(ms);
    f.kb.push_back(double(kb));
    f.base.push_back(base);
    return true;
  };
  std::vector<std::function<bool()>> runs = {[&] { return play(nor, norRuns); },
                                             [&] { return play(fresh, newRuns); }, [&] { return play(rnd, rndRuns); },
                                             [&] { return play(one, oneRuns); }};
  {   // one untimed round warms the file cache
    Figures ignored;
    play(nor, ignored);
  }
  for (int rep = 0; rep < repetitions; ++rep) {
    std::vector<std::function<bool()>> turn = runs;
    std::rotate(turn.begin(), turn.begin() + rep % turn.size(), turn.end());
    for (auto& run : turn) {
      if (!run()) {
        std::fprintf(stderr, "play_list_bench: a run failed\n");
        fs::remove_all(root);
        return 1;
      }
    }
  }
  fs::remove_all(root);

  auto minus = [](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d.push_back(a[i] - b[i]);
    return d;
  };
  auto per = [](std::vector<double> v, double by) {
    for (double& x : v) x /= by;
    return v;
  };
  std::printf("Play to first sound, %d-song list (%.0f KB), real program offscreen, %d runs each\n", kEntries,
              fileKb, repetitions);
  std::vector<double> base = norRuns.base;
  base.insert(base.end(), newRuns.base.begin(), newRuns.base.end());
  base.insert(base.end(), rndRuns.base.begin(), rndRuns.base.end());
  bench::PrintSpread("read-and-sort baseline (before each Play)", base, "ms");
  bench::PrintSpread("NOR: Play to first sound", norRuns.ms, "ms");
  bench::PrintSpread("NEW: Play to first sound", newRuns.ms, "ms");
  bench::PrintSpread("RND: Play to first sound", rndRuns.ms, "ms");
  bench::PrintSpread("one-song list: Play to first sound", oneRuns.ms, "ms");
  bench::PrintSpread("NOR ratio to the baseline (<= 1.50)", bench::Ratios(norRuns.ms, norRuns.base), "");
  bench::PrintSpread("NEW ratio to the baseline (<= 1.50)", bench::Ratios(newRuns.ms, newRuns.base), "");
  bench::PrintSpread("RND ratio to the baseline (<= 1.50)", bench::Ratios(rndRuns.ms, rndRuns.base), "");
  bench::PrintSpread("NOR: memory growth", norRuns.kb, "KB");
  bench::PrintSpread("NEW: memory growth", newRuns.kb, "KB");
  bench::PrintSpread("RND: memory growth", rndRuns.kb, "KB");
  bench::PrintSpread("one-song list: memory growth", oneRuns.kb, "KB");
  bench::PrintSpread("NOR: the list's growth / file size (<= 2)", per(minus(norRuns.kb, oneRuns.kb), fileKb), "");
  bench::PrintSpread("NEW: the list's growth / file size (<= 2)", per(minus(newRuns.kb, oneRuns.kb), fileKb), "");
  bench::PrintSpread("RND: the list's growth / file size (<= 2)", per(minus(rndRuns.kb, oneRuns.kb), fileKb), "");
  bench::PrintSpread("NOR: growth / file size", per(norRuns.kb, fileKb), "");
  bench::PrintSpread("NEW: growth / file size", per(newRuns.kb, fileKb), "");
  bench::PrintSpread("RND: growth / file size", per(rndRuns.kb, fileKb), "");
  return 0;
}
