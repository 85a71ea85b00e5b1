// The volume measurement's cost. Per core: measuring a song (a meter made, its SoundFont
// loaded, the song rendered and metered) against FluidSynth's own fast file renderer
// (`fluidsynth -ni -q -F out.wav SOUNDFONT SONG`) on the same song with the same
// SoundFont, in turns, CPU time and wall time. On N cores: songs per second with N
// workers against N times one worker's, for N = 1, 2, 4 ... up to the cores (at most 8
// by default: the machine may be shared).
//
//   ./build/bench/loudness_bench [ROUNDS [MAX_WORKERS [SONG [SOUNDFONT]]]]
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "spread.h"
#include "platform/synth_loudness_meter.h"
#include "player/loudness_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Cost {
  double cpu = 0, wall = 0;
  double sound = 0;   // seconds of sound rendered
};

// fluidsynth -F as a child process: its CPU time (user + system) and wall time.
Cost FluidsynthRender(const std::string& soundFont, const std::string& song, const std::string& out) {
  std::vector<std::string> args = {"fluidsynth", "-ni", "-q", "-F", out, "-r", "44100", soundFont, song};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "fluidsynth", nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror("fluidsynth");
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wall = Seconds(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "fluidsynth failed\n");
    std::exit(1);
  }
  auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  // 16-bit stereo at 44.1 kHz after a 44-byte header.
  const double sound = double(std::filesystem::file_size(out) - 44) / (4 * 44100.0);
  return {sec(usage.ru_utime) + sec(usage.ru_stime), wall, sound};
}

// The program's measurement on a thread of its own, from the meter's making on.
Cost Measure(const lyran::MeterSound& sound, const std::string& song) {
  Cost cost;
  std::thread worker([&] {
    const auto start = Clock::now();
    const double cpu = ThreadCpuSeconds();
    lyran::SynthLoudnessMeter meter(sound);
    std::atomic<bool> never{false};
    const lyran::SongLoudness heard = meter.Measure(song, never);
    if (heard.kind != lyran::SongLoudness::Kind::Measured) {
      std::fprintf(stderr, "the song was not measured: %s\n", heard.error.c_str());
      std::exit(1);
    }
    cost = {ThreadCpuSeconds() - cpu, Seconds(Clock::now() - start), meter.RenderedSeconds()};
  });
  worker.join();
  return cost;
}

class OwnSound final : public lyran::LoudnessMeters {
 public:
  explicit OwnSound(lyran::MeterSound sound) : sound_(std::move(sound)) {}
  std::unique_ptr<lyran::LoudnessMeter> MakeMeter() override { return std::make_unique<lyran::SynthLoudnessMeter>(sound_); }

 private:
  lyran::MeterSound sound_;
};

double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The most resident memory seen while the last Throughput ran.
double peakMb = 0;

// Songs per second with `workers` workers over `songs` copies of the song.
double Throughput(lyran::LoudnessMeters& meters, const std::string& song, int workers, int songs) {
  const auto start = Clock::now();
  lyran::LoudnessRun run(std::vector<std::string>(static_cast<std::size_t>(songs), song), meters, workers);
  peakMb = 0;
  while (!run.Finished()) {
    peakMb = std::max(peakMb, ResidentMb());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  run.Join();
  for (const lyran::SongLoudness& s : run.Results())
    if (s.kind != lyran::SongLoudness::Kind::Measured) {
      std::fprintf(stderr, "a song was not measured\n");
      std::exit(1);
    }
  return songs / Seconds(Clock::now() - start);
}

double LoadAverage() {
  double load[1] = {0};
  getloadavg(load, 1);
  return load[0];
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int cores = lyran::LoudnessRun::Cores();
  const int maxWorkers = std::min(cores, argc > 2 ? std::atoi(argv[2]) : 8);
  const std::string song = argc > 3 ? argv[3] : "/usr/share/planetblupi/music/music006.mid";
  const std::string soundFont = argc > 4 ? argv[4] : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  const lyran::MeterSound sound{soundFont, true};
  const std::string out = (std::filesystem::temp_directory_path() / ("loudness_bench_" + std::to_string(getpid()) + ".wav")).string();
  lyran::Fluid().fluid_set_log_function(FLUID_INFO, nullptr, nullptr);

  std::printf("loudness_bench: %s with %s, %d rounds, %d cores, load average %.1f at start\n", song.c_str(),
              soundFont.c_str(), rounds, cores, LoadAverage());
  std::vector<double> ownCpu, fluidCpu, ownWall, fluidWall, ownSound, fluidSound;
  for (int i = 0; i < rounds; ++i) {
    const Cost fluid = FluidsynthRender(soundFont, song, out);
    const Cost own = Measure(sound, song);
    fluidCpu.push_back(fluid.cpu);
    fluidWall.push_back(fluid.wall);
    ownCpu.push_back(own.cpu);
    ownWall.push_back(own.wall);
    fluidSound.push_back(fluid.sound);
    ownSound.push_back(own.sound);
  }
  std::filesystem::remove(out);
  std::puts("per core, one song:");
  bench::PrintSpread("fluidsynth -F, sound rendered", fluidSound, "s");
  bench::PrintSpread("measurement, sound rendered", ownSound, "s");
  bench::PrintSpread("fluidsynth -F, CPU", fluidCpu, "s");
  bench::PrintSpread("measurement, CPU", ownCpu, "s");
  bench::PrintSpread("measurement / fluidsynth -F, CPU (target <= 1.1)", bench::Ratios(ownCpu, fluidCpu), "");
  bench::PrintSpread("measurement / fluidsynth -F, wall", bench::Ratios(ownWall, fluidWall), "");

  OwnSound meters(sound);
  std::puts("on N workers, songs per second against N x one worker's (target >= 0.7):");
  std::vector<int> counts;
  for (int n = 1; n < maxWorkers; n *= 2) counts.push_back(n);
  counts.push_back(maxWorkers);
  for (int n : counts) {
    if (n == 1) continue;
    std::vector<double> ratios, memory;
    for (int i = 0; i < rounds; ++i) {
      const double one = Throughput(meters, song, 1, 2);
      const double oneMb = peakMb;
      const double many = Throughput(meters, song, n, 2 * n);
      ratios.push_back(many / (n * one));
      memory.push_back(peakMb / oneMb);
    }
    char what[64];
    std::snprintf(what, sizeof what, "N = %d (load average %.1f)", n, LoadAverage());
    bench::PrintSpread(what, ratios, "");
    std::snprintf(what, sizeof what, "  its peak resident memory / one worker's");
    bench::PrintSpread(what, memory, "");
  }
  return 0;
}
