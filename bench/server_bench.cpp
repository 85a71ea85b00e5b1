// Figures of the device through a real sound server, measured on the server's monitor as
// a listener hears them (a private PulseAudio with a null sink, started here unless
// PULSE_SERVER names one; the monitor recorded with parec):
//   gap     from a song's last event to the next song's first sound, with the GM reset
//           signal between them (SENDRST 1) and without (SENDRST 0);
//   first   from Play to the first sound, with the reset signal, the SoundFont loaded;
//   reopen  what opening and closing the server's stream costs, which the device no
//           longer pays twice for every song;
//   back    from the server's start after it was killed during a song to the song's
//           sound on its monitor (the device opens its output again by itself), median
//           of the restarts;
//   cpu     the process's CPU while the server is away (the song goes on without
//           output, the output is tried again once a second), against the same song
//           playing through the server just before.
// Usage: server_bench [soundfont.sf2] [rounds]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device_config.h"
#include "platform/fluid_driver_sink.h"
#include "platform/fluid_sequencer.h"
#include "post_queue.h"

extern char** environ;

using namespace lyran;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 44100;
constexpr int kLowKey = 48, kHighKey = 96;  // four octaves apart: neither is the other's strong overtone
const double kLowHz = 440.0 * std::pow(2.0, (kLowKey - 69) / 12.0), kHighHz = 16 * kLowHz;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

pid_t Spawn(const std::vector<std::string>& args, int out = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool Succeeds(const std::vector<std::string>& args) {
  static const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = Spawn(args, null);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A private PulseAudio with a null sink, for as long as this lives.
class Server {
 public:
  Server() {
    if (std::getenv("PULSE_SERVER")) return;
    dir_ = std::filesystem::temp_directory_path() / ("lyran-bench-pulse-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + (dir_ / "pulse/native").string()).c_str(), 1);
    Start();
  }
  ~Server() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }
  // Ours only: one named by PULSE_SERVER is not ours to kill.
  bool Private() const { return !dir_.empty(); }
  // Started on the same socket; returns once it answers.
  void Start() {
    pid_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=file:" + (dir_ / "log").string(),
                  "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix"});
    for (int i = 0; i < 100 && !Succeeds({"pactl", "info"}); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
};

// The sink's monitor, with the time each piece of it arrived.
class Monitor {
 public:
  Monitor() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = Spawn({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=5",
                  "--device=null.monitor"},
                 pipeFds[1]);
    close(pipeFds[1]);
    fd_ = pipeFds[0];
    reader_ = std::thread([this] { Read(); });
  }
  ~Monitor() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (reader_.joinable()) reader_.join();
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (fd_ >= 0) close(fd_);
  }
  // The samples so far (mono), and when sample `i` reached us.
  std::vector<float> Samples() {
    std::lock_guard lock(mutex_);
    return mono_;
  }
  Clock::time_point TimeOf(std::size_t i) {
    std::lock_guard lock(mutex_);
    auto it = std::lower_bound(arrivals_.begin(), arrivals_.end(), i + 1,
                               [](const auto& a, std::size_t v) { return a.first < v; });
    if (it == arrivals_.end()) return Clock::now();
    return it->second - std::chrono::microseconds(int64_t((it->first - i) * 1e6 / kRate));
  }
  std::size_t IndexAt(Clock::time_point t) {
    std::lock_guard lock(mutex_);
    for (const auto& [end, when] : arrivals_) {
      if (when >= t) return end;
    }
    return mono_.size();
  }
  bool Running() const { return pid_ > 0; }

 private:
  void Read() {
    std::vector<int16_t> buffer(4096);
    std::size_t carry = 0;
    for (;;) {
      ssize_t n = read(fd_, reinterpret_cast<char*>(buffer.data()) + carry, buffer.size() * 2 - carry);
      if (n <= 0) return;
      const auto now = Clock::now();
      const std::size_t bytes = carry + std::size_t(n), frames = bytes / 4;
      std::lock_guard lock(mutex_);
      for (std::size_t f = 0; f < frames; ++f) mono_.push_back((buffer[2 * f] + buffer[2 * f + 1]) / 65536.0f);
      arrivals_.emplace_back(mono_.size(), now);
      carry = bytes % 4;
      if (carry) std::memmove(buffer.data(), reinterpret_cast<char*>(buffer.data()) + frames * 4, carry);
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<float> mono_;
  std::vector<std::pair<std::size_t, Clock::time_point>> arrivals_;
};

using Queue = lyran::bench::PostQueue;

// The CPU time of the whole process so far, every thread.
double CpuMs();

// `notes` quarter notes of piano (a second for four) on one key: the key tells which song
// sounds, its sharp attack where the song begins.
std::string PianoSong(int key, int notes = 4) {
  std::string track;
  auto ev = [&](int delta, std::initializer_list<int> bytes) {
    if (delta >> 7) track += char(0x80 | (delta >> 7));
    track += char(delta & 0x7F);
    for (int b : bytes) track += char(b);
  };
  ev(0, {0xC0, 0});
  for (int i = 0; i < notes; ++i) {
    ev(0, {0x90, key, 110});
    ev(240, {0x80, key, 0});
  }
  ev(0, {0xFF, 0x2F, 0x00});
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  return "MThd" + be32(6) + std::string("\0\0\0\1\x01\xE0", 6) + "MTrk" + be32(uint32_t(track.size())) + track;
}

double Power(const std::vector<float>& s, std::size_t from, std::size_t n, double freq) {
  const double k = 2.0 * std::cos(2.0 * M_PI * freq / kRate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    const double s0 = s[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Where each song begins: the first 20 ms (in steps of 1 ms) that sounds and whose
// strongest key is the other one (songs alternate between the two keys).
std::vector<std::size_t> Onsets(const std::vector<float>& s, std::size_t from, double f0, double f1) {
  std::vector<std::size_t> out;
  const std::size_t window = kRate / 50, hop = kRate / 1000;
  int last = -1;
  for (std::size_t i = from; i + window <= s.size(); i += hop) {
    double energy = 0;
    for (std::size_t k = i; k < i + window; ++k) energy += double(s[k]) * s[k];
    if (std::sqrt(energy / window) < 0.002) continue;
    const int key = Power(s, i, window, f0) > Power(s, i, window, f1) ? 0 : 1;
    if (key != last) out.push_back(i);
    last = key;
  }
  return out;
}

struct Stats {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  std::string Text() const {
    if (values.empty()) return "no value";
    double sum = 0, lo = values[0], hi = values[0];
    for (double v : values) sum += v, lo = std::min(lo, v), hi = std::max(hi, v);
    char text[160];
    std::snprintf(text, sizeof text, "mean %.1f ms, min %.1f, max %.1f over %zu", sum / values.size(), lo, hi,
                  values.size());
    return text;
  }
  double Median() const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  }
};

class Bench {
 public:
  Bench(const std::string& soundFont, const std::string& reset, const std::string& low, const std::string& high)
      : reset_(reset), low_(low), high_(high) {
    DeviceConfig config;
    config.soundFont = soundFont;
    config.audioDriver = "pulseaudio";
    device_ = std::make_unique<FluidSequencer>(config, queue_.Poster());
    device_->SetNoticeHandler([this] {
      if (device_->Mode() != DeviceMode::Stopped) return;
      device_->Close();
      StartNext();
    });
    device_->SetFileName(low_);
    device_->Open();  // waits for the SoundFont
    device_->Close();
  }

  // Songs back to back; the gaps as the monitor heard them.
  void Gaps(bool withReset, int songs, Monitor& monitor, Stats& gaps) {
    const std::size_t from = monitor.Samples().size();
    files_.clear();
    for (int i = 0; i < songs; ++i) {
      if (withReset) files_.push_back(reset_);
      files_.push_back(i % 2 ? high_ : low_);
    }
    next_ = 0;
    StartNext();
    WaitUntilClosed();
    const std::vector<float> s = monitor.Samples();
    const std::vector<std::size_t> onsets = Onsets(s, from, kLowHz, kHighHz);
    const double length = 1.0;  // the song's last event
    for (std::size_t i = 1; i < onsets.size(); ++i) gaps.Add(1000.0 * (double(onsets[i] - onsets[i - 1]) / kRate - length));
    if (int(onsets.size()) != songs) {
      float peak = 0;
      for (std::size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
      std::printf("  (%zu songs heard of %d in %zu samples, peak %.4f)\n", onsets.size(), songs, s.size() - from, peak);
    }
  }

  // A long song plays; the server is killed during it and started again a few seconds
  // later, `restarts` times.
  void Recovery(const std::string& song, Server& server, int restarts, Stats& back, Stats& heardAfterMonitor,
                Stats& cpuPlaying, Stats& cpuAway) {
    files_ = {song};
    next_ = 0;
    StartNext();
    queue_.RunFor(std::chrono::milliseconds(1000));
    auto cpuPercent = [this](std::chrono::milliseconds span) {
      const double cpu0 = CpuMs();
      const auto t0 = Clock::now();
      queue_.RunFor(span);
      return 100.0 * (CpuMs() - cpu0) / Ms(Clock::now() - t0);
    };
    for (int i = 0; i < restarts; ++i) {
      cpuPlaying.Add(cpuPercent(std::chrono::milliseconds(2000)));
      server.Kill();
      // Lost after two seconds of no sound taken; then kept on the monotonic clock.
      queue_.RunFor(std::chrono::milliseconds(2500));
      cpuAway.Add(cpuPercent(std::chrono::milliseconds(2000)));
      const auto returned = Clock::now();
      server.Start();
      // The stream as the server lists it again.
      const auto limit = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < limit && !Succeeds({"sh", "-c", "pactl list short sink-inputs | grep -q ."})) {
        queue_.RunFor(std::chrono::milliseconds(10));
      }
      back.Add(Ms(Clock::now() - returned));
      // A new server's monitor delivers its first samples two seconds after its start
      // (PulseAudio's own); what it delivers from then on must hold the song at once.
      Monitor monitor;
      bool heard = false;
      while (!heard && Clock::now() < limit) {
        queue_.RunFor(std::chrono::milliseconds(20));
        const std::vector<float> s = monitor.Samples();
        for (std::size_t k = 0; k < s.size(); ++k) {
          if (std::abs(s[k]) > 0.002f) {
            heardAfterMonitor.Add(Ms(monitor.TimeOf(k) - monitor.TimeOf(0)));
            heard = true;
            break;
          }
        }
      }
    }
    device_->Stop();
    device_->Close();
    WaitUntilClosed();
  }

  // Play with the reset signal; the first sound as the monitor heard it.
  void FirstSound(Monitor& monitor, Stats& first) {
    files_ = {reset_, low_};
    next_ = 0;
    const auto play = Clock::now();
    StartNext();
    WaitUntilClosed();
    // Silence before: the first sample a listener hears is the first sound.
    const std::vector<float> s = monitor.Samples();
    for (std::size_t i = monitor.IndexAt(play - std::chrono::milliseconds(200)); i < s.size(); ++i) {
      if (std::abs(s[i]) > 0.002f) {
        first.Add(Ms(monitor.TimeOf(i) - play));
        break;
      }
    }
  }

 private:
  void StartNext() {
    if (next_ == files_.size()) return;
    device_->SetFileName(files_[next_++]);
    device_->Open();
    device_->Play();
    device_->RequestNotice();
  }
  void WaitUntilClosed() {
    queue_.RunFor(std::chrono::milliseconds(200));
    for (int i = 0; i < 1200 && device_->OutputOpen(); ++i) queue_.RunFor(std::chrono::milliseconds(50));
    queue_.RunFor(std::chrono::milliseconds(300));
  }

  Queue queue_;
  std::unique_ptr<FluidSequencer> device_;
  std::string reset_, low_, high_;
  std::vector<std::string> files_;
  std::size_t next_ = 0;
};

class SilentSource final : public RenderSource {
 public:
  void RenderAudio(float* left, float* right, int frames) override {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
  }
};

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void ReopenFigure(int rounds) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setstr(settings, "audio.driver", "pulseaudio");
  fluid_settings_setint(settings, "audio.period-size", DeviceConfig::kPeriodSize);
  fluid_settings_setint(settings, "audio.periods", DeviceConfig::kPeriods);
  SilentSource source;
  Stats open, close, cpu;
  for (int i = 0; i < rounds; ++i) {
    FluidDriverSink sink(settings, source);
    const double cpu0 = CpuMs();
    auto t0 = Clock::now();
    sink.Start();
    auto t1 = Clock::now();
    const double cpu1 = CpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpu2 = CpuMs();
    auto t2 = Clock::now();
    sink.Stop();
    auto t3 = Clock::now();
    open.Add(Ms(t1 - t0));
    close.Add(Ms(t3 - t2));
    cpu.Add(cpu1 - cpu0 + CpuMs() - cpu2);
  }
  delete_fluid_settings(settings);
  std::printf("reopen: opening the output takes %s\n", open.Text().c_str());
  std::printf("reopen: closing it takes %s\n", close.Text().c_str());
  std::printf("reopen: CPU of one open and close: %s\n", cpu.Text().c_str());
  std::printf("reopen: kept open across a song change, none of this is paid; before, every song paid it twice "
              "(its reset signal and itself)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string soundFont = argc > 1 ? argv[1] : ChooseSoundFont("");
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
  const std::string reset = (exe.parent_path().parent_path() / "LYRAN_GM.MID").string();
  const std::string low = (std::filesystem::temp_directory_path() / "lyran-bench-low.mid").string();
  const std::string high = (std::filesystem::temp_directory_path() / "lyran-bench-high.mid").string();
  std::ofstream(low, std::ios::binary) << PianoSong(kLowKey);
  std::ofstream(high, std::ios::binary) << PianoSong(kHighKey);

  Server server;
  if (!Succeeds({"pactl", "info"})) {
    std::printf("no sound server could be reached or started\n");
    return 1;
  }
  Monitor monitor;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::printf("SoundFont %s, through PulseAudio's null sink, %d rounds\n", soundFont.c_str(), rounds);
  {
    Bench bench(soundFont, reset, low, high);
    // Once through first: the monitor's sink starts running with the first stream, and
    // the first song's start would be cut.
    Stats warmUp;
    bench.FirstSound(monitor, warmUp);
    Stats withReset, without, first;
    bench.Gaps(true, rounds + 1, monitor, withReset);
    bench.Gaps(false, rounds + 1, monitor, without);
    for (int i = 0; i < rounds; ++i) bench.FirstSound(monitor, first);
    std::printf("gap with the reset signal (SENDRST 1): %s (target <= 15 ms, within 5 ms of SENDRST 0)\n",
                withReset.Text().c_str());
    std::printf("gap without it (SENDRST 0): %s (target <= 20 ms)\n", without.Text().c_str());
    std::printf("gap: SENDRST 1 minus SENDRST 0, medians: %.1f ms (target <= 5 ms)\n",
                withReset.Median() - without.Median());
    std::printf("Play to first sound (SENDRST 1): %s (target <= 100 ms)\n", first.Text().c_str());
  }
  if (server.Private()) {
    const std::string song = (std::filesystem::temp_directory_path() / "lyran-bench-long.mid").string();
    std::ofstream(song, std::ios::binary) << PianoSong(kLowKey, 400);
    Stats back, heard, playing, away;
    {
      Bench bench(soundFont, reset, low, high);
      bench.Recovery(song, server, 5, back, heard, playing, away);
    }
    std::printf("back: the stream playing again after the server's return %s, median %.1f ms (target <= 2000 ms)\n",
                back.Text().c_str(), back.Median());
    std::printf("back: the song on the new server's monitor after its first samples %s\n", heard.Text().c_str());
    auto percent = [](const Stats& s) {
      std::string text = s.Text();
      return text.replace(text.find(" ms"), 3, " %");
    };
    std::printf("cpu: while playing through the server %s of one core\n", percent(playing).c_str());
    std::printf("cpu: while the server is away %s of one core; away/playing %.2f (target <= 1)\n",
                percent(away).c_str(), away.Median() / std::max(playing.Median(), 1e-9));
    std::filesystem::remove(song);
  }
  ReopenFigure(rounds);
  std::filesystem::remove(low);
  std::filesystem::remove(high);
}
