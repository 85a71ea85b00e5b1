// Where the synth's samples go. A sink pulls blocks from its source only between Start
// and Stop, so that nothing is rendered while no song plays. Start, Stop and Restart are
// called one at a time (on the UI thread, or by the output stage's keeper); RenderAudio
// runs on the sink's own thread (or the caller's, for the pulled sink).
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
  // An output that stopped taking sound is let go and opened again the way it was
  // opened; throws DeviceError when it cannot be.
  virtual void Restart() {
    Stop();
    Start();
  }
  virtual bool Running() const = 0;
};

}  // namespace lyran
