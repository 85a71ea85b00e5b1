// Memory over repeated SoundFont switches: after three rounds of warm-up, twenty switches
// between FluidR3 and TimGM6mb, each followed by a song that selects sixteen programs;
// the resident size after the last switch to each SoundFont against the size after its
// last warm-up switch, in the same run. The synth frees an old SoundFont on its own timer
// once no voice plays it, so each song is followed by a short pause, as songs are.
// Usage: sound_font_bench [switches]
#include <unistd.h>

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

namespace {

const char kFluidR3[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char kTim[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

double ResidentMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

using Queue = lyran::bench::PostQueue;

// Sixteen channels, each its own program, one chord each, for a second.
std::string SixteenPrograms() {
  std::string track;
  auto ev = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) track += char(b);
  };
  for (int ch = 0; ch < 16; ++ch) {
    ev({0, 0xC0 | ch, ch * 8 + 1});
    ev({0, 0x90 | ch, 48 + ch * 2, 90});
  }
  ev({0x83, 0x60, 0x80, 48, 0});  // after 480 ticks
  for (int ch = 1; ch < 16; ++ch) ev({0, 0x80 | ch, 48 + ch * 2, 0});
  ev({0, 0xFF, 0x2F, 0});
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  return "MThd" + be32(6) + std::string("\0\0\0\1\x01\xE0", 6) + "MTrk" + be32(uint32_t(track.size())) + track;
}

struct Bench {
  Queue queue;
  FluidSequencer device;
  std::string song;
  int outcomes = 0;

  Bench(const DeviceConfig& config, std::string songPath) : device(config, queue.Poster()), song(std::move(songPath)) {
    device.SetSoundFontHandler([this](const SoundFontOutcome& o) {
      if (!o.loaded) std::fprintf(stderr, "refused: %s\n", o.error.c_str());
      ++outcomes;
    });
  }
  void PlaySong() {
    device.SetFileName(song);
    device.Open();
    device.Play();
    std::vector<float> l(512), r(512);
    while (device.Mode() == DeviceMode::Playing && device.Pull(l.data(), r.data(), 512)) queue.WaitAndRun({});
    device.Close();
    queue.WaitAndRun(std::chrono::milliseconds(150));
  }
  void Switch(const char* soundFont) {
    const int before = outcomes;
    device.SwitchSoundFont(soundFont);
    while (outcomes == before) queue.WaitAndRun(std::chrono::milliseconds(50));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int switches = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::string song = (std::filesystem::temp_directory_path() / "lyran-bench-programs.mid").string();
  std::ofstream(song, std::ios::binary) << SixteenPrograms();
  DeviceConfig config;
  config.soundFont = kTim;
  config.output = DeviceConfig::Output::Pull;

  Bench bench(config, song);
  bench.PlaySong();
  std::printf("resident: %.1f MB at start on TimGM6mb\n", ResidentMb());
  const char* const fonts[2] = {kFluidR3, kTim};
  const char* const names[2] = {"FluidR3", "TimGM6mb"};
  // Three rounds first: until then the allocator is still finding room for both sets of
  // samples (freed pages of one are not yet reused by the other), and the size still grows.
  double base[2] = {0, 0}, last[2] = {0, 0}, most[2] = {0, 0};
  for (int i = 0; i < 6 + switches; ++i) {
    const int f = i % 2;
    bench.Switch(fonts[f]);
    bench.PlaySong();
    const double now = ResidentMb();
    std::printf("  %s switch %2d to %-9s %.1f MB\n", i < 6 ? "warm-up" : "measured", i < 6 ? i + 1 : i - 5, names[f],
                now);
    if (i < 6) {
      base[f] = now;
    } else {
      last[f] = now;
      most[f] = std::max(most[f], now);
    }
  }
  for (int f = 0; f < 2 && switches >= 2; ++f) {
    std::printf("on %-9s after the warm-up %.1f MB; after %d more switches %.1f MB: ratio %.3f (highest %.3f)\n",
                names[f], base[f], switches, last[f], last[f] / base[f], most[f] / base[f]);
  }
  std::filesystem::remove(song);
}
