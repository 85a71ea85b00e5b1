#include "platform/freed_memory.h"

// Any C library header says which C library this is; without one __GLIBC__ is not yet
// defined and the trim below would silently drop out.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lyran {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  // Every arena, not only the calling thread's: the SoundFont loader, the audio thread and
  // the UI thread each allocate from one of their own. Small freed blocks sit in the
  // allocator's fast lists, where no later free ever returns them; the trim merges them and
  // gives every whole free page back.
  malloc_trim(0);
#endif
}

}  // namespace lyran
