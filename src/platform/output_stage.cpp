#include "platform/output_stage.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

OutputStage::OutputStage(StageSource& source, int sampleRate, Poster post, const SinkMaker& makeSink)
    : source_(source), sampleRate_(sampleRate), post_(std::move(post)) {
  Sink made = makeSink(*this);
  sink_ = std::move(made.sink);
  timing_ = made.timing;
  pull_ = dynamic_cast<PullSink*>(sink_.get());
}

// No render runs once the sink has stopped: only then may the stage's parts go.
OutputStage::~OutputStage() {
  if (sink_) sink_->Stop();
}

void OutputStage::Run() {
  handover_.notify_all();
  if (sink_) sink_->Start();
}

bool OutputStage::Audible() const { return lastPeak_ > kInaudible; }

void OutputStage::FadeOut() {
  if (!Running() || fade_.Silent()) return;
  const std::size_t at = fadedLeft_.size();
  fadedLeft_.resize(at + OutputFade::kFrames);
  fadedRight_.resize(at + OutputFade::kFrames);
  float* left = fadedLeft_.data() + at;
  float* right = fadedRight_.data() + at;
  source_.Render(left, right, OutputFade::kFrames);
  fade_.Fall();
  fade_.Apply(left, right, OutputFade::kFrames);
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
  }
  handover_.notify_all();
  sink_->Stop();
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
// through its own buffer to the listener.
void OutputStage::Drain() {
  if (!timing_.realTime) return;
  std::unique_lock lock(mutex_);
  const uint64_t target =
      framesSent_ + (fadedLeft_.size() - fadedSent_) + uint64_t(timing_.bufferFrames) + kCloseMarginFrames;
  drained_.wait_for(lock, std::chrono::seconds(1), [&] { return framesSent_ >= target; });
}

// Audio thread, like everything up to the posts.
void OutputStage::RenderAudio(float* left, float* right, int frames) {
  int done = 0;
  while (done < frames) {
    std::unique_lock lock(mutex_);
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
  gain_.Apply(left, right, frames);
  drained_.notify_all();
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
