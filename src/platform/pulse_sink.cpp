/*
 * Plays the render source through a PulseAudio server. Connect starts a threaded main loop whose
 * thread does the rest in callbacks: a ready context opens the stream, the outcome goes through
 * Tell to the caller blocked in Wait, and each write request renders sound and sends it. mutex_
 * guards the answer flags, the interrupt count and the title, while the main loop's own lock keeps
 * teardown apart from the callbacks. Start and Restart take down a connection that is not ready
 * within their limit.
 */
#include "platform/pulse_sink.h"

#include <algorithm>

#include "platform/pulse_library.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

// A server answers within milliseconds; one that has not answered by then stands still.
constexpr std::chrono::milliseconds kOpenLimit{1500};
// The output stage's keeper tries again about once a second: a try never takes longer.
constexpr std::chrono::milliseconds kReopenLimit{500};
constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);
// Also the size of left_ and right_, so one render must not exceed it.
constexpr std::size_t kChunkFrames = 4096;
const char kDefaultName[] = "LYRAN95";

// The proplist of `pairs`, freed by the caller.
pa_proplist* Properties(const PulseLibrary& pa, std::initializer_list<std::pair<const char*, const char*>> pairs) {
  pa_proplist* list = pa.pa_proplist_new();
  for (const auto& [key, value] : pairs) pa.pa_proplist_sets(list, key, value);
  return list;
}

}  // namespace

PulseSink::PulseSink(RenderSource& source, int sampleRate, int bufferFrames, int requestFrames)
    : source_(source),
      rate_(sampleRate),
      bufferFrames_(bufferFrames),
      requestFrames_(requestFrames),
      left_(kChunkFrames),
      right_(kChunkFrames) {}

PulseSink::~PulseSink() { Disconnect(); }

void PulseSink::Start() {
  if (loop_) return;
  Connect();
  if (Wait(kOpenLimit) != Answer::Ready) {
    // Disconnect clears loop_, without which the next Start would return at once as if open.
    Disconnect();
    throw DeviceError(NoOutputText({"pulseaudio"}));
  }
}

void PulseSink::Stop() { Disconnect(); }

void PulseSink::Restart() {
  {
    std::lock_guard lock(mutex_);
    // A connection that is still up but takes no sound is kept, and the throw tells the caller
    // that the output is still away. ready_ stays set after a later failure, hence the test of
    // failed_.
    if (loop_ && ready_ && !failed_) throw DeviceError("サウンドサーバが止まっています");
  }
  Disconnect();
  Connect();
  if (Wait(kReopenLimit) != Answer::Ready) {
    Disconnect();
    throw DeviceError("音声の出力を開き直せません");
  }
}

void PulseSink::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    // A count needs no reset: Wait compares it with the value read at its own start.
    ++interrupts_;
  }
  changed_.notify_all();
}

void PulseSink::SetTitle(const std::string& utf8Title) {
  std::lock_guard lock(mutex_);
  if (utf8Title == title_) return;
  title_ = utf8Title;
  titleChanged_ = true;
}

// Begins the connection; its answer comes on the library's thread.
void PulseSink::Connect() {
  // Comes first because it may throw, and at this point there is nothing to undo.
  pa_ = &Pulse();
  {
    std::lock_guard lock(mutex_);
    // Cleared before the loop's thread starts, or an early answer from it could be wiped out.
    ready_ = failed_ = false;
  }
  loop_ = pa_->pa_threaded_mainloop_new();
  if (!loop_) throw DeviceError(NoOutputText({"pulseaudio"}));
  pa_proplist* props = Properties(*pa_, {{PA_PROP_APPLICATION_NAME, "LYRAN95"},
                                         {PA_PROP_APPLICATION_ICON_NAME, "lyran95"},
                                         {PA_PROP_APPLICATION_ID, "lyran95"}});
  context_ = pa_->pa_context_new_with_proplist(pa_->pa_threaded_mainloop_get_api(loop_), kDefaultName, props);
  pa_->pa_proplist_free(props);
  // Set before connecting, so that no change of state is missed.
  if (context_) pa_->pa_context_set_state_callback(context_, &PulseSink::OnContextState, this);
  // No server is started for us: where none runs, the output is ALSA's.
  if (!context_ || pa_->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_->pa_threaded_mainloop_start(loop_) < 0) {
    Disconnect();
    throw DeviceError(NoOutputText({"pulseaudio"}));
  }
}

PulseSink::Answer PulseSink::Wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  const uint64_t interrupts = interrupts_;
  // The condition is tested before sleeping, so an answer that came before Wait is still seen. A
  // timeout and an interrupt both end as Silent.
  changed_.wait_for(lock, limit, [&] { return ready_ || failed_ || interrupts_ != interrupts; });
  // Tested first, since a stream can become ready and then fail, leaving both flags set.
  if (failed_) return Answer::Failed;
  return ready_ ? Answer::Ready : Answer::Silent;
}

// The connection goes without a word to the server: nothing here waits for it.
void PulseSink::Disconnect() {
  if (!loop_) return;
  // Waits for a callback in progress. Write renders with this lock held, so the caller must not
  // hold a lock that rendering needs.
  pa_->pa_threaded_mainloop_lock(loop_);
  if (stream_) {
    // The callbacks go first, so that the disconnect's own change of state does not come back
    // through Tell as a failure.
    pa_->pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_->pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_->pa_stream_disconnect(stream_);
    pa_->pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_->pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_->pa_context_disconnect(context_);
    pa_->pa_context_unref(context_);
    context_ = nullptr;
  }
  // Released before the stop, which waits for the loop's thread to end; that thread needs this
  // lock to finish.
  pa_->pa_threaded_mainloop_unlock(loop_);
  pa_->pa_threaded_mainloop_stop(loop_);
  pa_->pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
  std::lock_guard lock(mutex_);
  // The loop's thread has ended, so no callback can set the flags again.
  ready_ = failed_ = false;
}

void PulseSink::Tell(bool ready, bool failed) {
  {
    std::lock_guard lock(mutex_);
    // Flags are only added here; Connect and Disconnect clear them.
    ready_ = ready_ || ready;
    failed_ = failed_ || failed;
  }
  changed_.notify_all();
}

void PulseSink::OnContextState(pa_context* context, void* data) {
  auto* self = static_cast<PulseSink*>(data);
  switch (self->pa_->pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      // A ready context is only half the way: Wait goes on until the stream is ready too.
      self->OpenStream();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      self->Tell(false, true);
      break;
    default:
      break;
  }
}

void PulseSink::OnStreamState(pa_stream* stream, void* data) {
  auto* self = static_cast<PulseSink*>(data);
  switch (self->pa_->pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
      self->Tell(true, false);
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      self->Tell(false, true);
      break;
    default:
      break;
  }
}

void PulseSink::OnWrite(pa_stream*, size_t bytes, void* data) { static_cast<PulseSink*>(data)->Write(bytes); }

// The stream of float stereo at the synth's rate, named after what plays; the server
// keeps `bufferFrames_` ahead and asks for `requestFrames_` at a time.
void PulseSink::OpenStream() {
  std::string title;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the library is called without mutex_ held, and SetTitle never waits for it.
    title = title_.empty() ? kDefaultName : title_;
    // The stream is created with the current title, so no update is pending.
    titleChanged_ = false;
  }
  const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, uint32_t(rate_), kChannels};
  pa_channel_map map;
  pa_->pa_channel_map_init_stereo(&map);
  pa_proplist* props = Properties(*pa_, {{PA_PROP_MEDIA_ROLE, "music"}, {PA_PROP_MEDIA_NAME, title.c_str()}});
  stream_ = pa_->pa_stream_new_with_proplist(context_, title.c_str(), &format, &map, props);
  pa_->pa_proplist_free(props);
  if (!stream_) return Tell(false, true);
  pa_->pa_stream_set_state_callback(stream_, &PulseSink::OnStreamState, this);
  pa_->pa_stream_set_write_callback(stream_, &PulseSink::OnWrite, this);
  pa_buffer_attr attr{};
  // The value -1 leaves a field to the server's default.
  attr.maxlength = uint32_t(-1);
  // Sizes are in bytes, 8 to a frame: 2048 frames make 16384.
  attr.tlength = uint32_t(bufferFrames_ * kFrameBytes);
  attr.prebuf = uint32_t(-1);
  attr.minreq = uint32_t(requestFrames_ * kFrameBytes);
  attr.fragsize = uint32_t(-1);
  // Success means only that the request went out; OnStreamState reports the outcome.
  if (pa_->pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
    Tell(false, true);
  }
}

void PulseSink::Write(size_t bytes) {
  UpdateTitle();
  std::size_t frames = bytes / kFrameBytes;
  while (frames > 0) {
    void* data = nullptr;
    // If the library grants each size in full, a request for 10000 frames goes out as 4096, 4096
    // and 1808.
    std::size_t size = std::min(frames, kChunkFrames) * kFrameBytes;
    if (pa_->pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
    // The library may grant less or more than asked, so the count is held to whole frames that fit
    // its buffer, ours and the request.
    const std::size_t n = std::min(frames, std::min(kChunkFrames, size / kFrameBytes));
    if (n == 0) return;
    source_.RenderAudio(left_.data(), right_.data(), int(n));
    auto* out = static_cast<float*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      out[2 * i] = left_[i];
      out[2 * i + 1] = right_[i];
    }
    // The memory came from begin_write and belongs to the library, hence no free callback.
    if (pa_->pa_stream_write(stream_, data, n * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    frames -= n;
  }
}

// A new title reaches the stream with the next sound the server asks for.
void PulseSink::UpdateTitle() {
  std::string title;
  {
    std::lock_guard lock(mutex_);
    if (!titleChanged_) return;
    // Cleared in the same hold of the lock that copies the title, so a SetTitle arriving later
    // raises it again and is not lost.
    titleChanged_ = false;
    title = title_.empty() ? kDefaultName : title_;
  }
  pa_proplist* props = Properties(*pa_, {{PA_PROP_MEDIA_NAME, title.c_str()}});
  // Replace changes just the name and leaves the role set by OpenStream. Dropping the operation's
  // reference does not cancel the update.
  if (pa_operation* op = pa_->pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, props, nullptr, nullptr)) {
    pa_->pa_operation_unref(op);
  }
  pa_->pa_proplist_free(props);
}

}  // namespace lyran
