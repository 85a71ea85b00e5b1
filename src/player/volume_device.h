// VolumeDevice: the MIDI output volume. A 32-bit value holds two 16-bit linear gains,
// the low word for the left channel, the high word for the right. UI thread.
#pragma once

#include <cstdint>

namespace lyran {

class VolumeDevice {
 public:
  virtual ~VolumeDevice() = default;
  // Number of output devices (0 when there is none).
  virtual int NumDevs() = 0;
  // True when the volume of device `id` can be read.
  virtual bool GetVolume(unsigned id, uint32_t& volume) = 0;
  // True when the volume was set.
  virtual bool SetVolume(unsigned id, uint32_t volume) = 0;
};

}  // namespace lyran
