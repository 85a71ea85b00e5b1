// Where the synth's samples go. A sink pulls blocks from its source only between Start
// and Stop, so that nothing is rendered while no song plays. Start and Stop are called
// on the UI thread; RenderAudio runs on the sink's own thread (or the caller's, for the
// pulled sink).
#pragma once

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
  // Begins pulling; throws DeviceError when the output cannot be opened.
  virtual void Start() = 0;
  // Stops pulling; when it returns, no RenderAudio call is running or will run.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

}  // namespace lyran
