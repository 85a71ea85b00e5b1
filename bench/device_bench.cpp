// Figures of the embedded device, each against a baseline measured in the same run:
//   render  CPU time per rendered frame, the device's pulled output against FluidSynth's
//           synth alone rendering the same file through its own player with the same
//           SoundFont and settings (fluid_synth_write_float in a loop, into memory),
//           both in blocks of the driver's period;
//   idle    the process's CPU over 20 s with nothing open and with a song paused.
// The change from one song to the next, as a listener hears it, is server_bench's.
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
#include "post_queue.h"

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

using Queue = lyran::bench::PostQueue;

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
  while (Clock::now() < until) queue.WaitAndRun(std::chrono::milliseconds(100));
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

}  // namespace

int main(int argc, char** argv) {
  const std::string song = argc > 1 ? argv[1] : "/usr/share/planetblupi/music/music006.mid";
  const std::string soundFont = argc > 2 ? argv[2] : ChooseSoundFont("");
  const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 20;
  std::printf("song %s, SoundFont %s\n", song.c_str(), soundFont.c_str());
  RenderFigure(song, soundFont);
  IdleFigures(song, soundFont, idleSeconds);
}
