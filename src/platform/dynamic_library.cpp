/*
 * Opens a library with dlopen and finds its functions by name, turning either failure into a
 * DeviceError.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "player/sequencer_device.h"

namespace lyran {
namespace {

std::string LoaderReason() {
  // Reading clears the message; null means no error is pending.
  const char* reason = dlerror();
  return reason ? reason : "理由は不明です";
}

}  // namespace

DynamicLibrary::DynamicLibrary(std::string what, std::string soname) : what_(std::move(what)), soname_(std::move(soname)) {
  // RTLD_NOW makes unresolved symbols fail here, not at a later call.
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw DeviceError(what_ + " のライブラリ " + soname_ + " を読み込めません: " + LoaderReason());
}

void* DynamicLibrary::Symbol(const char* name) {
  // Drops any older error, so the reason below belongs to this lookup.
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (!symbol) {
    throw DeviceError(what_ + " のライブラリ " + soname_ + " に関数 " + name + " がありません: " + LoaderReason());
  }
  return symbol;
}

}  // namespace lyran
