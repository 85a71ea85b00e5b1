#include "platform/pulse_library.h"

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

PulseLibrary Load() {
  void* handle = dlopen(kPulseLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    throw DeviceError(std::string("PulseAudio のライブラリ ") + kPulseLibraryName + " を読み込めません: " + LoaderReason());
  }
  PulseLibrary library;
  auto bind = [handle](auto& function, const char* name) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol) {
      const std::string text = std::string("PulseAudio のライブラリ ") + kPulseLibraryName + " に関数 " + name +
                               " がありません: " + LoaderReason();
      dlclose(handle);
      throw DeviceError(text);
    }
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
  };
#define LYRAN_PULSE_BIND(name) bind(library.name, #name);
  LYRAN_PULSE_FUNCTIONS(LYRAN_PULSE_BIND)
#undef LYRAN_PULSE_BIND
  return library;  // the handle stays open: its threads run in it
}

}  // namespace

const PulseLibrary& Pulse() {
  static const PulseLibrary library = Load();
  return library;
}

}  // namespace lyran
