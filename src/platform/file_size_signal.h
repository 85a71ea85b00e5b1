// The file size limit (ulimit -f): past it the system sends SIGXFSZ, which by default
// ends the program. Caught instead, a write past the limit fails with EFBIG and takes the
// ordinary error path: the message, the old file whole, the WAV writer stopping. Caught
// rather than ignored, so that the programs the program starts (converters, the
// document tool) get the default back at their exec. Once at start, before any thread.
#pragma once

namespace lyran {

void CatchFileSizeSignal();

}  // namespace lyran
