#include "platform/pulse_library.h"

#include "platform/dynamic_library.h"

namespace lyran {
namespace {

PulseLibrary Load() {
  // The handle stays open for the program's life: its threads run in it.
  DynamicLibrary loaded("PulseAudio", kPulseLibraryName);
  PulseLibrary library;
#define LYRAN_PULSE_BIND(name) loaded.Bind(library.name, #name);
  LYRAN_PULSE_FUNCTIONS(LYRAN_PULSE_BIND)
#undef LYRAN_PULSE_BIND
  return library;
}

}  // namespace

const PulseLibrary& Pulse() {
  static const PulseLibrary library = Load();
  return library;
}

}  // namespace lyran
