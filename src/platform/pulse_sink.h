// The desktop's sound through the PulseAudio protocol (PulseAudio itself, or PipeWire's
// PulseAudio server) with the client library's asynchronous API: the server asks for
// sound and the stream's write callback renders it, on the library's own thread. A server
// that stands still only stops asking: opening waits for it no longer than a time limit,
// and letting go of a connection never waits for it. The stream carries the program's
// name, icon and role, and the title of what plays, which follows each song.
//
// Threads: Start, Stop, Restart and SetTitle one at a time (the UI thread, or the output
// stage's keeper); Interrupt from any thread; the render on the library's thread, which
// holds the library's lock meanwhile.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_sink.h"

namespace lyran {

struct PulseLibrary;

class PulseSink final : public AudioSink {
 public:
  // `bufferFrames`: what the server holds ahead of the listener; `requestFrames`: how
  // much it asks for at a time.
  PulseSink(RenderSource& source, int sampleRate, int bufferFrames, int requestFrames);
  ~PulseSink() override;
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  void Start() override;
  void Stop() override;
  // A connection that still stands is kept (a server that stood still asks again through
  // it); a broken one is replaced by a new one.
  void Restart() override;
  void Interrupt() override;
  void SetTitle(const std::string& utf8Title) override;
  bool Running() const override { return loop_ != nullptr; }

 private:
  enum class Answer { Ready, Failed, Silent };
  void Connect();
  Answer Wait(std::chrono::milliseconds limit);
  void Disconnect();

  // The library's thread, its lock held.
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWrite(pa_stream* stream, size_t bytes, void* self);
  void OpenStream();
  void Write(size_t bytes);
  void UpdateTitle();
  void Tell(bool ready, bool failed);

  RenderSource& source_;
  const int rate_, bufferFrames_, requestFrames_;
  const PulseLibrary* pa_ = nullptr;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::vector<float> left_, right_;  // the library thread's

  // What the library's thread tells of the connection, and the title it is to carry.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;    // the stream plays
  bool failed_ = false;   // the connection or the stream broke
  uint64_t interrupts_ = 0;
  std::string title_;
  bool titleChanged_ = false;
};

}  // namespace lyran
