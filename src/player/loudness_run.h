// LoudnessRun: songs measured on worker threads, each thread with a meter (and so a
// synth) of its own, taking the next song as it finishes one. The thread that starts
// the run polls it (Done, Finished), may cancel it, and reads the results once it has
// finished; nothing of the run calls back. Made, polled and ended on one thread.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "player/loudness_meter.h"

namespace lyran {

class LoudnessRun {
 public:
  // Starts min(threads, songs) workers at once (at least one when there are songs).
  LoudnessRun(std::vector<std::string> cp932Paths, LoudnessMeters& meters, int threads);
  // Cancels what is left and waits for the workers.
  ~LoudnessRun();
  LoudnessRun(const LoudnessRun&) = delete;
  LoudnessRun& operator=(const LoudnessRun&) = delete;

  int Total() const { return static_cast<int>(paths_.size()); }
  // Songs finished so far, measured or not.
  int Done() const { return done_.load(); }
  // Every worker has ended: the results are whole.
  bool Finished() const { return running_.load() == 0; }
  // The workers end after the song each is rendering, which stops at once unmeasured.
  void Cancel() { cancel_ = true; }
  bool Cancelled() const { return cancel_.load(); }
  // Waits for the workers.
  void Join();

  // One per path, in their order; after Join.
  const std::vector<SongLoudness>& Results() const { return results_; }
  // Why no meter could be made (UTF-8); empty when the workers had theirs. After Join.
  const std::string& MeterError() const { return meterError_; }

  // A worker for each core of the machine.
  static int Cores();

 private:
  void Work(LoudnessMeters& meters);

  std::vector<std::string> paths_;
  std::vector<SongLoudness> results_;   // slot i written by the worker that took song i
  std::atomic<int> next_{0};
  std::atomic<int> done_{0};
  std::atomic<int> running_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> meterFailed_{false};
  std::string meterError_;              // written by the first worker that failed
  std::vector<std::thread> workers_;
};

}  // namespace lyran
