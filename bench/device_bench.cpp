// Figures of the embedded device, each against a baseline measured in the same run:
//   render  CPU time per rendered frame, the device's pulled output against FluidSynth's
//           synth alone rendering the same file through its own player with the same
//           SoundFont and settings (fluid_synth_write_float in a loop, into memory),
//           both in blocks of the driver's period;
//   idle    the process's CPU over 20 s with nothing open and with a song paused;
//   change  from a song's last event to the next file's first rendered sample.
// Usage: device_bench [song.mid] [soundfont.sf2] [idle seconds]
#include <fluidsynth.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device_config.h"
#include "platform/fluid_sequencer.h"

using namespace lyran;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBlock = DeviceConfig::kPeriodSize;  // what the audio driver asks for at a time

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// The UI thread's event queue.
class Queue {
 public:
  FluidSequencer::Poster Poster() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(mutex_);
      if (onPost) onPost();
      fns_.push_back(std::move(fn));
      cv_.notify_all();
    };
  }
  void RunFor(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, wait, [this] { return !fns_.empty(); });
    while (!fns_.empty()) {
      auto fn = std::move(fns_.front());
      fns_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }
  std::function<void()> onPost;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> fns_;
};

struct Rate {
  double cpu = 0;
  long frames = 0;
  double PerFrame() const { return cpu / frames; }
};

Rate DeviceRender(const std::string& song, const std::string& soundFont) {
  Queue queue;
  DeviceConfig config;
  config.soundFont = soundFont;
  config.output = DeviceConfig::Output::Pull;
  FluidSequencer device(config, queue.Poster());
  device.SetFileName(song);
  device.Open();  // waits for the SoundFont, outside the measured span
  device.Play();
  std::vector<float> l(kBlock), r(kBlock);
  Rate rate;
  const double start = ThreadCpuSeconds();
  while (device.Pull(l.data(), r.data(), kBlock)) {
    rate.frames += kBlock;
    if (device.Mode() != DeviceMode::Playing) break;
  }
  rate.cpu = ThreadCpuSeconds() - start;
  return rate;
}

// The synth and its player alone, into memory: what the device adds on top of them.
Rate SynthRender(const std::string& song, const std::string& soundFont) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setint(settings, "player.reset-synth", 0);
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_synth_sfload(synth, soundFont.c_str(), 1);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add(player, song.c_str());
  fluid_player_play(player);
  std::vector<float> l(kBlock), r(kBlock);
  Rate rate;
  const double start = ThreadCpuSeconds();
  int lastTick = -1;
  while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
    fluid_synth_write_float(synth, kBlock, l.data(), 0, 1, r.data(), 0, 1);
    rate.frames += kBlock;
    if (lastTick < 0) lastTick = fluid_player_get_total_ticks(player);
    if (lastTick > 0 && fluid_player_get_current_tick(player) >= lastTick) break;
  }
  rate.cpu = ThreadCpuSeconds() - start;
  delete_fluid_player(player);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return rate;
}

void RenderFigure(const std::string& song, const std::string& soundFont) {
  Rate best{1e9, 1}, synthOnly{1e9, 1};
  for (int round = 0; round < 3; ++round) {
    Rate d = DeviceRender(song, soundFont);
    Rate s = SynthRender(song, soundFont);
    if (d.PerFrame() < best.PerFrame()) best = d;
    if (s.PerFrame() < synthOnly.PerFrame()) synthOnly = s;
  }
  std::printf("render: device %.3f s CPU for %.1f s of audio; FluidSynth's synth alone %.3f s for %.1f s; ratio %.3f"
              " (best of 3 each)\n",
              best.cpu, best.frames / 44100.0, synthOnly.cpu, synthOnly.frames / 44100.0,
              best.PerFrame() / synthOnly.PerFrame());
}

double IdleShare(Queue& queue, int seconds) {
  const double cpu0 = ProcessCpuSeconds();
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < until) queue.RunFor(std::chrono::milliseconds(100));
  return (ProcessCpuSeconds() - cpu0) / seconds * 100.0;
}

void IdleFigures(const std::string& song, const std::string& soundFont, int seconds) {
  Queue queue;
  DeviceConfig config;
  config.soundFont = soundFont;
  config.output = DeviceConfig::Output::WavFile;
  config.audioFile = (std::filesystem::temp_directory_path() / "lyran-bench-idle.wav").string();
  FluidSequencer device(config, queue.Poster());
  device.SetFileName(song);
  device.Open();
  device.Close();
  const double closed = IdleShare(queue, seconds);
  device.Open();
  device.Play();
  const double playing = IdleShare(queue, 2);
  device.Pause();
  const double paused = IdleShare(queue, seconds);
  device.Close();
  std::filesystem::remove(config.audioFile);
  std::printf("idle: nothing open %.3f %% of a core, paused %.3f %% over %d s (playing to a WAV: %.1f %%)\n", closed,
              paused, seconds, playing);
}

// One-second songs back to back through the real-time WAV writer.
void ChangeFigure(const std::string& soundFont) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string wav = (dir / "lyran-bench-change.wav").string();
  const std::string song = (dir / "lyran-bench-short.mid").string();
  {
    std::string track;
    auto ev = [&](int delta, std::initializer_list<int> bytes) {
      track += char(delta >> 7 ? 0x80 | (delta >> 7) : delta);
      if (delta >> 7) track += char(delta & 0x7F);
      for (int b : bytes) track += char(b);
    };
    ev(0, {0xC0, 0});
    for (int i = 0; i < 8; ++i) {
      ev(i ? 60 : 0, {0x90, 72, 100});
      ev(60, {0x80, 72, 0});
    }
    ev(0, {0xFF, 0x2F, 0x00});
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::ofstream(song, std::ios::binary) << "MThd" << be32(6) << std::string("\0\0\0\1\x01\xE0", 6) << "MTrk"
                                          << be32(uint32_t(track.size())) << track;
  }
  Queue queue;
  Clock::time_point posted;
  queue.onPost = [&] { posted = Clock::now(); };
  DeviceConfig config;
  config.soundFont = soundFont;
  config.output = DeviceConfig::Output::WavFile;
  config.audioFile = wav;
  FluidSequencer device(config, queue.Poster());
  bool ended = false;
  device.SetNoticeHandler([&] { ended = true; });
  auto fileSize = [&] {
    struct stat st {};
    stat(wav.c_str(), &st);
    return st.st_size;
  };
  auto start = [&] {
    device.SetFileName(song);
    device.Open();
    device.Play();
    device.RequestNotice();
  };
  start();
  double worst = 0, total = 0;
  const int changes = 5;
  for (int i = 0; i < changes; ++i) {
    ended = false;
    while (!ended) queue.RunFor(std::chrono::milliseconds(50));
    const Clock::time_point endPosted = posted;
    device.Close();
    const auto before = fileSize();
    start();
    while (fileSize() == before) std::this_thread::yield();
    const double gap = std::chrono::duration<double, std::milli>(Clock::now() - endPosted).count();
    worst = std::max(worst, gap);
    total += gap;
  }
  device.Close();
  std::filesystem::remove(wav);
  std::filesystem::remove(song);
  const double blockMs = 1000.0 * 512 / 44100;
  std::printf(
      "change: end posted -> next file's first block written: mean %.2f ms, worst %.2f ms over %d changes; "
      "plus at most %.1f ms from the last event to the end of its block: worst %.1f ms\n",
      total / changes, worst, changes, blockMs, worst + blockMs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string song = argc > 1 ? argv[1] : "/usr/share/planetblupi/music/music006.mid";
  const std::string soundFont = argc > 2 ? argv[2] : ChooseSoundFont("");
  const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 20;
  std::printf("song %s, SoundFont %s\n", song.c_str(), soundFont.c_str());
  RenderFigure(song, soundFont);
  ChangeFigure(soundFont);
  IdleFigures(song, soundFont, idleSeconds);
}
