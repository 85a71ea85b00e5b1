#include "platform/output_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/pull_sink.h"

namespace lyran {
namespace {

// Below this peak the output is inaudible and may stop without a fade (-80 dBFS).
constexpr float kInaudible = 1e-4f;
// With no voice left, a reverb tail below this peak has ended (-60 dBFS): it fades out.
constexpr float kTailEnd = 1e-3f;
// Sound left ringing after the last play (a held note of a broken song) fades out then.
constexpr double kMaxTailSeconds = 3.0;
// Silence the output sends beyond its own buffer before it closes.
constexpr int kCloseMarginFrames = 2048;
// An open output that has taken this much less sound than the time gone by is lost: a
// sound server holds up to two seconds ahead of the listener and may wait that long
// before it asks for more.
constexpr std::chrono::milliseconds kLostAfter{2000};
// How often the keeper looks, and renders in a lost output's place.
constexpr std::chrono::milliseconds kKeeperStep{50};
constexpr std::chrono::seconds kReopenEvery{1};
constexpr int kKeeperBlock = 1024;
// The drain gives up on an output that has taken nothing for this long: a server asks
// for sound at least every period (93 ms), one that stands still asks for none.
constexpr std::chrono::milliseconds kDrainStall{300};
constexpr std::chrono::seconds kDrainLimit{1};

}  // namespace

OutputStage::OutputStage(StageSource& source, int sampleRate, Poster post, const SinkMaker& makeSink)
    : source_(source), sampleRate_(sampleRate), post_(std::move(post)) {
  Sink made = makeSink(*this);
  sink_ = std::move(made.sink);
  timing_ = made.timing;
  pull_ = dynamic_cast<PullSink*>(sink_.get());
}

// No render runs once the keeper has ended and the sink has stopped: only then may the
// stage's parts go.
OutputStage::~OutputStage() {
  {
    std::lock_guard lock(mutex_);
    keeperQuits_ = true;
  }
  keeperWake_.notify_all();
  if (sink_) sink_->Interrupt();
  if (keeper_.joinable()) keeper_.join();
  if (sink_) sink_->Stop();
}

void OutputStage::Run() {
  handover_.notify_all();
  if (!sink_) return;
  // While the keeper opens a lost output again (which may wait for a server that
  // stands still), the song plays on through the keeper: Play does not wait for it.
  std::unique_lock sinkLock(sinkMutex_, std::try_to_lock);
  if (!sinkLock.owns_lock()) {
    {
      std::lock_guard lock(mutex_);
      if (started_ && lost_) return;
    }
    sinkLock.lock();
  }
  bool kept = false;
  {
    std::lock_guard lock(mutex_);
    if (started_ && lost_) return;
    if (!started_ && away_) {
      // The output was lost and has not been back since it closed: the song plays on
      // through the keeper at once, which opens the output again with its short limit.
      started_ = true;
      lost_ = true;
      keptUpTo_ = std::chrono::steady_clock::now();
      kept = true;
    } else if (!started_) {
      MarkSinkStart();
    }
  }
  if (!kept) {
    sink_->Start();
    std::lock_guard lock(mutex_);
    started_ = true;
    away_ = false;
  }
  if (!timing_.realTime) return;
  if (!keeper_.joinable()) keeper_ = std::thread([this] { Keep(); });
  keeperWake_.notify_all();
}

bool OutputStage::Audible() const { return lastPeak_ > kInaudible; }

void OutputStage::FadeOut() {
  if (!Running() || fade_.Silent()) return;
  fade_.Fall();
  const int frames = fade_.FramesLeft();
  const std::size_t at = fadedLeft_.size();
  fadedLeft_.resize(at + frames);
  fadedRight_.resize(at + frames);
  float* left = fadedLeft_.data() + at;
  float* right = fadedRight_.data() + at;
  source_.Render(left, right, frames);
  fade_.Apply(left, right, frames);
  lastPeak_ = 0.0f;
}

void OutputStage::Begin() {
  fade_.Rise();
  ++playEpoch_;
  idleFrames_ = silentFrames_ = 0;
  releasePosted_ = false;
}

bool OutputStage::Pull(float* left, float* right, int frames) {
  if (pull_) return pull_->Pull(left, right, frames);
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  return false;
}

void OutputStage::Finish() {
  if (!Running()) return;
  Drain();
  Close();
}

// Nothing played since the output went silent: it closes, unless a Play came first.
void OutputStage::Release(uint64_t epoch) {
  if (epoch != playEpoch_ || source_.Live()) return;
  Close();
}

void OutputStage::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    started_ = false;
    lost_ = false;
  }
  handover_.notify_all();
  // A reopening that waits for the output gives up: the keeper lets the sink go at once.
  sink_->Interrupt();
  {
    std::lock_guard sinkLock(sinkMutex_);
    sink_->Stop();
  }
  std::lock_guard lock(mutex_);
  closing_ = false;
  awaitingNext_ = false;
  fadedLeft_.clear();
  fadedRight_.clear();
  fadedSent_ = 0;
  lastPeak_ = 0.0f;
  idleFrames_ = silentFrames_ = 0;
  releasePosted_ = false;
}

// Waits until the output has sent the fade and enough silence after it to push the fade
// through its own buffer to the listener; not for an output that takes nothing.
void OutputStage::Drain() {
  if (!timing_.realTime) return;
  std::unique_lock lock(mutex_);
  const uint64_t target =
      framesSent_ + (fadedLeft_.size() - fadedSent_) + uint64_t(timing_.bufferFrames) + kCloseMarginFrames;
  const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
  uint64_t seen = framesSent_;
  auto moved = std::chrono::steady_clock::now();
  while (framesSent_ < target && !lost_) {
    const auto now = std::chrono::steady_clock::now();
    if (framesSent_ != seen) {
      seen = framesSent_;
      moved = now;
    }
    if (now >= deadline || now - moved >= kDrainStall) return;
    drained_.wait_for(lock, kKeeperStep);
  }
}

void OutputStage::SetTitle(const std::string& utf8Title) {
  if (sink_) sink_->SetTitle(utf8Title);
}

// Audio thread, like everything up to the posts.
void OutputStage::RenderAudio(float* left, float* right, int frames) {
  ++sinkInside_;
  RenderFrames(left, right, frames, false);
  gain_.Apply(left, right, frames);
  {
    std::lock_guard lock(mutex_);
    sinkFrames_ += uint64_t(frames);
  }
  --sinkInside_;
  drained_.notify_all();
}

int OutputStage::RenderFrames(float* left, float* right, int frames, bool keeper) {
  int done = 0;
  while (done < frames) {
    std::unique_lock lock(mutex_);
    if (keeper && (!started_ || !lost_)) break;
    if (!keeper) {
      // A server that only stood still for a while takes sound again.
      if (lost_) {
        MarkSinkStart();
        lost_ = away_ = false;
        std::fprintf(stderr, "LYRAN95: 音声の出力が戻りました\n");
      }
    }
    if (awaitingNext_) {
      // The song has just ended and the UI thread is starting the next file: waiting a
      // moment here keeps the silence between the songs as short as the change itself.
      handover_.wait_for(lock, timing_.handoverWait, [this] { return source_.Live() || closing_; });
      awaitingNext_ = false;
    }
    int n = TakeFaded(left + done, right + done, frames - done);
    if (n == 0) n = RenderLive(left + done, right + done, source_.Chunk(frames - done));
    done += n;
    framesSent_ += uint64_t(n);
  }
  return done;
}

// The keeper's thread: while the output is open, it looks every few milliseconds whether
// the output still asks for sound. A lost output's sound is rendered here, at the pace
// of the monotonic clock, and thrown away; about once a second the output is opened again.
void OutputStage::Keep() {
  std::vector<float> left(kKeeperBlock), right(kKeeperBlock);
  std::unique_lock lock(mutex_);
  auto lastTry = std::chrono::steady_clock::now();
  while (!keeperQuits_) {
    // With the output closed the keeper sleeps until the next Play.
    if (!started_) keeperWake_.wait(lock, [this] { return started_ || keeperQuits_; });
    keeperWake_.wait_for(lock, kKeeperStep);
    if (keeperQuits_ || !started_) continue;
    const auto now = std::chrono::steady_clock::now();
    if (!lost_) {
      // A server takes sound in bursts, well ahead of the listener, then waits for it: an
      // output is lost once it has taken less than the time gone by since it opened, by
      // more than any server waits. One that waits for the render lock (a song
      // opening) still takes sound.
      const auto taken = std::chrono::microseconds(int64_t((sinkFrames_ - sinkFramesBase_) * 1000000 / sampleRate_));
      if (sinkInside_ > 0 || now - sinkBase_ - taken < kLostAfter) continue;
      lost_ = away_ = true;
      // The song goes on from where the listener would be now.
      keptUpTo_ = sinkBase_ + taken;
      lastTry = now;
      std::fprintf(stderr, "LYRAN95: 音声の出力が途切れました。曲は音なしで進み、出力を開き直します\n");
    }
    int64_t frames = std::chrono::duration_cast<std::chrono::microseconds>(now - keptUpTo_).count() *
                     sampleRate_ / 1000000;
    keptUpTo_ += std::chrono::microseconds(frames * 1000000 / sampleRate_);
    lock.unlock();
    while (frames > 0) {
      const int n = RenderFrames(left.data(), right.data(), int(std::min<int64_t>(frames, kKeeperBlock)), true);
      if (n == 0) break;
      frames -= n;
    }
    if (now - lastTry >= kReopenEvery) {
      lastTry = now;
      Reopen();
    }
    lock.lock();
  }
}

// The lock held: the output's time is counted from here.
void OutputStage::MarkSinkStart() {
  sinkBase_ = std::chrono::steady_clock::now();
  sinkFramesBase_ = sinkFrames_;
}

// The keeper's thread: the lost output goes, and a new one is opened in its place.
void OutputStage::Reopen() {
  std::lock_guard sinkLock(sinkMutex_);
  {
    std::lock_guard lock(mutex_);
    if (!started_ || !lost_) return;
  }
  try {
    sink_->Restart();
  } catch (const std::exception&) {
    return;  // still away: tried again in a second
  }
  std::lock_guard lock(mutex_);
  MarkSinkStart();
  away_ = false;
  if (lost_) {
    lost_ = false;
    std::fprintf(stderr, "LYRAN95: 音声の出力が戻りました\n");
  }
}

int OutputStage::TakeFaded(float* left, float* right, int frames) {
  const std::size_t waiting = fadedLeft_.size() - fadedSent_;
  if (waiting == 0) return 0;
  const int n = int(std::min<std::size_t>(waiting, std::size_t(frames)));
  std::copy_n(fadedLeft_.data() + fadedSent_, n, left);
  std::copy_n(fadedRight_.data() + fadedSent_, n, right);
  fadedSent_ += std::size_t(n);
  if (fadedSent_ == fadedLeft_.size()) {
    fadedLeft_.clear();
    fadedRight_.clear();
    fadedSent_ = 0;
  }
  return n;
}

int OutputStage::RenderLive(float* left, float* right, int frames) {
  source_.Render(left, right, frames);
  fade_.Apply(left, right, frames);
  float peak = 0.0f;
  for (int i = 0; i < frames; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
  lastPeak_ = peak;
  if (!source_.Live()) {
    WatchIdleOutput(frames, peak);
  } else if (source_.SongEnded()) {
    awaitingNext_ = timing_.handoverWait.count() > 0;
  }
  return frames;
}

// Nothing plays: what still rings rings out, then fades; once the output has sent its
// buffer's worth of silence after that, the UI thread is asked to close it.
void OutputStage::WatchIdleOutput(int frames, float peak) {
  idleFrames_ += frames;
  if (!fade_.Falling()) {
    const bool rangOut = peak < kTailEnd && source_.Quiet();
    if (rangOut || idleFrames_ >= int64_t(kMaxTailSeconds * sampleRate_)) fade_.Fall();
  }
  if (!fade_.Silent()) {
    silentFrames_ = 0;
    return;
  }
  silentFrames_ += frames;
  if (releasePosted_ || silentFrames_ < timing_.bufferFrames + kCloseMarginFrames) return;
  releasePosted_ = true;
  post_(alive_.Guard([this, epoch = playEpoch_] { Release(epoch); }));
}

}  // namespace lyran
