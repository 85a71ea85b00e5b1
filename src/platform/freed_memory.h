// Hands the memory that large jobs (a SoundFont load, a queue of 100 000 songs) have
// freed back to the system, so that the program's resident size is what it holds and
// not what it once held. Any thread; costs a walk over the allocator's free lists.
#pragma once

namespace lyran {

void ReturnFreedMemory();

}  // namespace lyran
