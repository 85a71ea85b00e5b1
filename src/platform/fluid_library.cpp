#include "platform/fluid_library.h"

#include "platform/dynamic_library.h"

namespace lyran {
namespace {

FluidLibrary Load() {
  // The handle stays open for the program's life: the synths and their threads run in it.
  DynamicLibrary loaded("FluidSynth", kFluidLibraryName);
  FluidLibrary library;
#define LYRAN_FLUID_BIND(name) loaded.Bind(library.name, #name);
  LYRAN_FLUID_FUNCTIONS(LYRAN_FLUID_BIND)
#undef LYRAN_FLUID_BIND
  return library;
}

}  // namespace

const FluidLibrary& Fluid() {
  static const FluidLibrary library = Load();
  return library;
}

}  // namespace lyran
