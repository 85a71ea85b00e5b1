/*
 * Passes volume calls for device 0 to the synth's output gain; any other number, or no synth,
 * returns false and changes nothing.
 */
#include "platform/synth_volume.h"

namespace lyran {

bool SynthVolume::GetVolume(unsigned id, uint32_t& volume) {
  if (id != 0 || !sequencer_.SynthExists()) return false;
  volume = sequencer_.Gain().Volume();
  return true;
}

bool SynthVolume::SetVolume(unsigned id, uint32_t volume) {
  if (id != 0 || !sequencer_.SynthExists()) return false;
  sequencer_.Gain().SetVolume(volume);
  return true;
}

}  // namespace lyran
