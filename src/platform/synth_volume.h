// The output volume device of the embedded synth: one device (number 0) while the
// synth exists, its 32-bit volume two linear gains on the synth's output. UI thread.
#pragma once

#include "platform/fluid_sequencer.h"
#include "player/volume_device.h"

namespace lyran {

class SynthVolume final : public VolumeDevice {
 public:
  explicit SynthVolume(FluidSequencer& sequencer) : sequencer_(sequencer) {}

  int NumDevs() override { return sequencer_.SynthExists() ? 1 : 0; }
  bool GetVolume(unsigned id, uint32_t& volume) override;
  bool SetVolume(unsigned id, uint32_t volume) override;

 private:
  FluidSequencer& sequencer_;
};

}  // namespace lyran
