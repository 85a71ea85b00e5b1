// LoudnessMeter: how loud a song sounds, measured from its sound: the song rendered
// offline through the synth with the SoundFont that plays, its integrated loudness taken
// by EBU R128. A meter renders on the one thread that made it; the meters make one for
// each worker thread. platform/ implements them with FluidSynth, tests may fake them.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace lyran {

struct SongLoudness {
  enum class Kind {
    NotMeasured,   // not reached, or cut short by a cancel
    Measured,
    Silent,        // played, but nothing was heard
    Failed,        // the file cannot be read or played
  };
  Kind kind = Kind::NotMeasured;
  double lufs = 0.0;    // integrated loudness (LUFS) when Measured
  std::string error;    // when Failed: why, naming the file (UTF-8)
};

class LoudnessMeter {
 public:
  virtual ~LoudnessMeter() = default;
  // cancel is looked at while the song renders; a song it cuts short is NotMeasured.
  virtual SongLoudness Measure(const std::string& cp932Path, const std::atomic<bool>& cancel) = 0;
};

class LoudnessMeters {
 public:
  virtual ~LoudnessMeters() = default;
  // On the calling thread, before a run's workers start: takes the sound that plays now.
  virtual void Prepare() {}
  // On a worker thread, for that thread alone. Throws DeviceError (UTF-8) when no meter
  // can be made, for example without FluidSynth or a SoundFont.
  virtual std::unique_ptr<LoudnessMeter> MakeMeter() = 0;
};

}  // namespace lyran
