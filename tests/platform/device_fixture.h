// Shared pieces of the device tests: a UI-thread queue standing in for the event loop,
// Standard MIDI Files built in memory, and pulling audio out of a device.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fluid_sequencer.h"
#include "support/midi_file.h"

namespace lyran::test {

inline const char kTestSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline const char kRealSong[] = "/usr/share/planetblupi/music/music006.mid";

// Functions posted from any thread, run by the test's own thread when it drains.
class PostQueue {
 public:
  FluidSequencer::Poster Poster() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(fn));
      posted_.notify_all();
    };
  }
  // Runs everything posted so far, and what that posts; returns how many ran.
  int RunAll() {
    int ran = 0;
    while (auto fn = Take()) {
      fn();
      ++ran;
    }
    return ran;
  }
  // Waits up to `timeout` for something to be posted, then runs all of it.
  int WaitAndRun(std::chrono::milliseconds timeout) {
    {
      std::unique_lock lock(mutex_);
      posted_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
    }
    return RunAll();
  }

 private:
  std::function<void()> Take() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return {};
    auto fn = std::move(queue_.front());
    queue_.pop_front();
    return fn;
  }
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

// A chord of organ notes held for `ticks`, then the end of the track.
inline std::string Chord(uint32_t ticks, int program = 19) {
  return OneTrackSong(Ev(0, {0xC0, program}) + Ev(0, {0x90, 60, 100}) + Ev(0, {0x90, 64, 100}) +
                      Ev(0, {0x90, 67, 100}) + Ev(ticks, {0x80, 60, 0}) + Ev(0, {0x80, 64, 0}) +
                      Ev(0, {0x80, 67, 0}) + EndOfTrack());
}

// Short piano notes, eight to the second, for `beats` beats.
inline std::string Pulse(int beats) {
  std::string events = Ev(0, {0xC0, 0});
  for (int i = 0; i < beats * 4; ++i) events += Ev(i ? 60 : 0, {0x90, 72, 100}) + Ev(60, {0x80, 72, 0});
  return OneTrackSong(events + EndOfTrack(60));
}

// A temporary directory for the files of one test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lyran-device-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = (path_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// --- Pulling audio ------------------------------------------------------------------

inline DeviceConfig PulledConfig() {
  DeviceConfig config;
  config.soundFont = kTestSoundFont;
  config.output = DeviceConfig::Output::Pull;
  return config;
}

struct Audio {
  std::vector<float> left, right;
  double PeakLeft(size_t from = 0) const { return Peak(left, from); }
  double PeakRight(size_t from = 0) const { return Peak(right, from); }
  static double Peak(const std::vector<float>& samples, size_t from) {
    double peak = 0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, double(std::abs(samples[i])));
    return peak;
  }
};

inline constexpr int kBlock = 512;

// Pulls `frames` samples (whole blocks), running what the device posts after each block.
inline Audio Pull(FluidSequencer& device, PostQueue& queue, int frames) {
  Audio audio;
  std::vector<float> l(kBlock), r(kBlock);
  for (int done = 0; done < frames; done += kBlock) {
    device.Pull(l.data(), r.data(), kBlock);
    audio.left.insert(audio.left.end(), l.begin(), l.end());
    audio.right.insert(audio.right.end(), r.begin(), r.end());
    queue.RunAll();
  }
  return audio;
}

}  // namespace lyran::test
