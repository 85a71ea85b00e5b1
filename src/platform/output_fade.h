// The device's own fade on the synth's output: a fall to silence wherever the program cuts
// sound short (a song change, Stop, Pause, the program's end) and a rise back when sound
// starts again, each over a few milliseconds so that neither clicks. Only the thread that
// holds the device's render lock calls it.
#pragma once

namespace lyran {

class OutputFade {
 public:
  static constexpr int kFrames = 256;  // 5.8 ms at 44.1 kHz

  // From the present level toward silence, or toward full level, at the pace that takes
  // kFrames from one to the other: a fall from a rise just begun is as short as the rise.
  void Fall() { Toward(0.0f); }
  void Rise() { Toward(1.0f); }
  // Frames until the level reaches its target.
  int FramesLeft() const;
  // Scales one block in place.
  void Apply(float* left, float* right, int frames);
  // Nothing leaves the fade, and nothing will until Rise.
  bool Silent() const { return gain_ == 0.0f && target_ == 0.0f; }
  bool Falling() const { return target_ == 0.0f; }

 private:
  void Toward(float target);

  float gain_ = 1.0f;
  float target_ = 1.0f;
  float step_ = 0.0f;
};

}  // namespace lyran
