// Where the synth's samples go. A sink pulls blocks from its source only between Start
// and Stop, so that nothing is rendered while no song plays. Start, Stop and Restart are
// called one at a time (on the UI thread, or by the output stage's keeper); Interrupt
// from any thread; RenderAudio runs on the sink's own thread (or the caller's, for the
// pulled sink).
#pragma once

#include <string>
#include <vector>

namespace lyran {

class RenderSource {
 public:
  virtual ~RenderSource() = default;
  // Fills both channels with `frames` samples (the caller's buffers).
  virtual void RenderAudio(float* left, float* right, int frames) = 0;
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Begins pulling; throws DeviceError when the output cannot be opened (an output that
  // does not answer within a moment counts as one that cannot).
  virtual void Start() = 0;
  // Stops pulling; when it returns, no RenderAudio call is running or will run. It never
  // waits for a sound server or device that stands still.
  virtual void Stop() = 0;
  // An output that stopped taking sound is let go and opened again the way it was
  // opened; throws DeviceError when it cannot be, or not yet.
  virtual void Restart() {
    Stop();
    Start();
  }
  // A Start or Restart that waits on another thread for the output to answer gives up
  // at once.
  virtual void Interrupt() {}
  // What plays, as the desktop's mixer names the stream (UTF-8). UI thread.
  virtual void SetTitle(const std::string&) {}
  virtual bool Running() const = 0;
};

// Why no output opened: `tried` names the drivers tried, none for FluidSynth's default.
std::string NoOutputText(const std::vector<std::string>& tried);

}  // namespace lyran
