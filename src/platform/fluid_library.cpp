#include "platform/fluid_library.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "player/sequencer_device.h"

namespace lyran {
namespace {

std::string LoaderReason() {
  const char* reason = dlerror();
  return reason ? reason : "理由は不明です";
}

FluidLibrary Load() {
  void* handle = dlopen(kFluidLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    throw DeviceError(std::string("FluidSynth のライブラリ ") + kFluidLibraryName + " を読み込めません: " + LoaderReason());
  }
  FluidLibrary library;
  auto bind = [handle](auto& function, const char* name) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol) {
      const std::string text = std::string("FluidSynth のライブラリ ") + kFluidLibraryName + " に関数 " + name +
                               " がありません: " + LoaderReason();
      dlclose(handle);
      throw DeviceError(text);
    }
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
  };
#define LYRAN_FLUID_BIND(name) bind(library.name, #name);
  LYRAN_FLUID_FUNCTIONS(LYRAN_FLUID_BIND)
#undef LYRAN_FLUID_BIND
  return library;  // the handle stays open: the synths and their threads run in it
}

}  // namespace

const FluidLibrary& Fluid() {
  static const FluidLibrary library = Load();
  return library;
}

}  // namespace lyran
