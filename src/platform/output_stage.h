// The output stage of a device that renders audio: the sink (desktop audio, WAV writer or
// pulled buffer), the fade where sound is cut short, the output volume, the close of an
// output that has had nothing to play for a moment, the drain of what is still on its
// way to the listener, and the hand-over from one song to the next. It owns the render
// lock, under which its source renders, and is the song clock's driver: its audio thread
// moves the song as it renders.
//
// Threads: the audio thread (or the puller's thread) renders with the lock held. The UI
// thread calls everything else; Audible, FadeOut and Begin only with the lock held (from
// within the song clock's calls of the event output), the rest without it. The close of
// an idle output is posted from the audio thread to the UI thread, guarded by the stage's
// alive token and by the count of Plays, so that a Play in between keeps the output open.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_sink.h"
#include "platform/event_output.h"
#include "platform/output_fade.h"
#include "platform/output_gain.h"
#include "platform/ui_post.h"

namespace lyran {

class PullSink;

// What the stage renders; every call with the render lock held.
class StageSource {
 public:
  virtual ~StageSource() = default;
  // A song plays: what is rendered belongs to it.
  virtual bool Live() const = 0;
  // How many of `wanted` frames to render in one go.
  virtual int Chunk(int wanted) const = 0;
  // Fills both channels with `frames` samples; a song that plays moves on with them.
  virtual void Render(float* left, float* right, int frames) = 0;
  // After a live block: the song has just ended (true once).
  virtual bool SongEnded() = 0;
  // No voice sounds any more.
  virtual bool Quiet() const = 0;
};

class OutputStage final : public ClockDriver, private RenderSource {
 public:
  struct Timing {
    bool realTime = true;        // the sink plays at the clock's pace
    int bufferFrames = 0;        // audio the sink holds ahead of the listener
    std::chrono::microseconds handoverWait{0};  // at most, after a song's end, for the next
  };
  struct Sink {
    std::unique_ptr<AudioSink> sink;  // null: the device has nothing to render with
    Timing timing;
  };
  using SinkMaker = std::function<Sink(RenderSource&)>;

  OutputStage(StageSource& source, int sampleRate, Poster post, const SinkMaker& makeSink);
  ~OutputStage() override;
  OutputStage(const OutputStage&) = delete;
  OutputStage& operator=(const OutputStage&) = delete;

  // The song clock's driver.
  std::unique_lock<std::mutex> Hold() override { return std::unique_lock(mutex_); }
  void Run() override;

  // The lock held: the last block rendered could be heard.
  bool Audible() const;
  // The lock held: renders the next few milliseconds here and now, falling to silence, for
  // the output to send before anything else; the source may be silenced at once after it.
  void FadeOut();
  // The lock held: a song starts or goes on; the sound rises from silence and the output
  // stays open.
  void Begin();

  bool Running() const { return sink_ && sink_->Running(); }
  // With a pulled sink: renders `frames` samples and returns true while the output is
  // open; otherwise writes silence and returns false.
  bool Pull(float* left, float* right, int frames);
  OutputGain& Gain() { return gain_; }
  // The device goes away: what is on its way reaches the listener, then the output closes.
  void Finish();

 private:
  // Audio thread, or the puller.
  void RenderAudio(float* left, float* right, int frames) override;
  int TakeFaded(float* left, float* right, int frames);
  int RenderLive(float* left, float* right, int frames);
  void WatchIdleOutput(int frames, float peak);

  // UI thread.
  void Release(uint64_t epoch);
  void Close();
  void Drain();

  StageSource& source_;
  const int sampleRate_;
  Poster post_;
  std::unique_ptr<AudioSink> sink_;
  PullSink* pull_ = nullptr;
  Timing timing_;
  OutputGain gain_;

  // The render lock, and what it guards.
  std::mutex mutex_;
  std::condition_variable handover_;  // Play, or the output closing, while the audio thread waits
  std::condition_variable drained_;   // the audio thread sent frames out
  OutputFade fade_;
  std::vector<float> fadedLeft_, fadedRight_;
  std::size_t fadedSent_ = 0;
  float lastPeak_ = 0.0f;             // of the last block rendered, after the fade
  bool awaitingNext_ = false;         // a song just ended: give the UI thread a moment
  bool closing_ = false;
  uint64_t framesSent_ = 0;
  int64_t idleFrames_ = 0, silentFrames_ = 0;
  bool releasePosted_ = false;
  uint64_t playEpoch_ = 0;            // counts Plays; written on the UI thread only

  AliveToken alive_;
};

}  // namespace lyran
