// Sound into a WAV file for machines without sound: 16-bit stereo PCM written in real
// time by a thread of its own, the RIFF sizes rewritten after every block so that the
// file is a valid WAV whenever it is closed, even when the program is killed. One file
// for the program's run: silence while nothing plays is not written. A write that fails
// (a full disk, the file size limit) ends the writing for the run, not the sound's time.
// Start and Stop on the UI thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio_sink.h"

namespace lyran {

class WavFileSink final : public AudioSink {
 public:
  static constexpr int kBlockFrames = 512;

  // `path` is UTF-8, as on disk; an empty path fails at Start.
  WavFileSink(std::string path, int sampleRate, RenderSource& source);
  ~WavFileSink() override;

  void Start() override;
  void Stop() override;
  bool Running() const override { return thread_.joinable(); }

 private:
  void OpenFile();
  void Run();
  int WriteBlock(const float* left, const float* right, int frames);
  void StopWriting(int error);

  std::string path_;
  int sampleRate_;
  RenderSource& source_;
  int fd_ = -1;
  uint64_t dataBytes_ = 0;
  bool writing_ = true;   // the writing thread's: false once a write has failed

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace lyran
