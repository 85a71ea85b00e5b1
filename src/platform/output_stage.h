// The output stage of a device that renders audio: the sink (desktop audio, WAV writer or
// pulled buffer), the fade where sound is cut short, the output volume, the close of an
// output that has had nothing to play for a moment, the drain of what is still on its
// way to the listener, and the hand-over from one song to the next. It owns the render
// lock, under which its source renders, and is the song clock's driver: its audio thread
// moves the song as it renders.
//
// An output that stops taking sound while it is open (the sound server went away, the
// connection broke, the device was removed) does not stop the song: the stage's keeper
// notices that the output has taken well less sound than the time gone by since it
// opened (more than a server ever holds ahead), renders in its place on the monotonic
// clock, into nothing, so that songs end and change at their times, and
// opens the output again about once a second until it answers; each of the loss and the
// return is told in one line on stderr. The output stays away past its close: a Play
// before it has been back does not wait for it to open, but goes on as a lost output
// does, the keeper opening it again with its short limit.
//
// Threads: the audio thread (or the puller's thread) renders with the lock held; so does
// the keeper while the output is lost. The UI thread calls everything else; Audible,
// FadeOut and Begin only with the lock held (from within the song clock's calls of the
// event output), the rest without it. The sink is started and stopped by the UI thread
// and by the keeper, one at a time (the sink lock); a Play never waits for the keeper's
// reopening, and a Close interrupts it. No sink waits for a server that stands still when
// it is let go, and the drain gives up on an output that takes nothing, so that neither
// a Close nor the program's end waits for one. The close of an idle output is posted from the audio thread to the UI
// thread, guarded by the stage's alive token and by the count of Plays, so that a Play
// in between keeps the output open.
#pragma once

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

  // The output is open (or lost and being opened again).
  bool Running() const { return started_.load(); }
  // With a pulled sink: renders `frames` samples and returns true while the output is
  // open; otherwise writes silence and returns false.
  bool Pull(float* left, float* right, int frames);
  OutputGain& Gain() { return gain_; }
  // What plays, as the desktop's mixer names the output (UTF-8); UI thread.
  void SetTitle(const std::string& utf8Title);
  // The device goes away: what is on its way reaches the listener, then the output closes.
  void Finish();

 private:
  // Audio thread, or the puller.
  void RenderAudio(float* left, float* right, int frames) override;
  // `frames` rendered; the keeper's part stops when the output is no longer lost.
  int RenderFrames(float* left, float* right, int frames, bool keeper);

  // The keeper's thread.
  void Keep();
  void Reopen();
  void MarkSinkStart();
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
  std::atomic<bool> started_{false};  // the sink was started and not stopped since
  std::atomic<int> sinkInside_{0};    // the sink's thread is in RenderAudio
  bool lost_ = false;                 // the open output stopped taking sound
  bool away_ = false;                 // lost, and not back since, though it may have closed
  bool keeperQuits_ = false;
  uint64_t sinkFrames_ = 0, sinkFramesBase_ = 0;  // frames the sink took, in all and when it opened
  std::chrono::steady_clock::time_point sinkBase_, keptUpTo_;
  std::condition_variable keeperWake_;

  std::mutex sinkMutex_;              // the sink's Start and Stop
  std::thread keeper_;

  AliveToken alive_;
};

}  // namespace lyran
