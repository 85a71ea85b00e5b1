/*
 * Measures songs on worker threads that draw indices from one atomic counter and write each result
 * into its own preallocated slot, so the slots need no lock. Results and the meter error are plain
 * data, to be read only after Join.
 */
#include "player/loudness_run.h"

#include <algorithm>
#include <exception>

namespace lyran {

LoudnessRun::LoudnessRun(std::vector<std::string> cp932Paths, LoudnessMeters& meters, int threads)
    : paths_(std::move(cp932Paths)), results_(paths_.size()) {
  const int workers = paths_.empty() ? 0 : std::clamp(threads, 1, Total());
  // Set before any thread starts, or Finished could report true while workers are still being
  // created.
  running_ = workers;
  workers_.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this, &meters] { Work(meters); });
}

LoudnessRun::~LoudnessRun() {
  Cancel();
  Join();
}

void LoudnessRun::Join() {
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

int LoudnessRun::Cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

void LoudnessRun::Work(LoudnessMeters& meters) {
  std::unique_ptr<LoudnessMeter> meter;
  try {
    meter = meters.MakeMeter();
  } catch (const std::exception& e) {
    // Every worker would fail alike: the first says why, and the run stops.
    if (!meterFailed_.exchange(true)) meterError_ = e.what();
    cancel_ = true;
  }
  while (meter && !cancel_) {
    // Each worker's last draw may pass the end; such an index is dropped, not counted as done.
    const int i = next_++;
    if (i >= Total()) break;
    try {
      results_[static_cast<std::size_t>(i)] = meter->Measure(paths_[static_cast<std::size_t>(i)], cancel_);
    } catch (const std::exception& e) {
      results_[static_cast<std::size_t>(i)] = {SongLoudness::Kind::Failed, 0.0, e.what()};
    }
    ++done_;
  }
  // Released before the count drops, so Finished also means the meters are gone.
  meter.reset();   // the synth goes on the thread that made it
  --running_;
}

}  // namespace lyran
