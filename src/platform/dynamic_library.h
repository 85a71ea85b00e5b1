// A system library opened at run time (FluidSynth, PulseAudio, the MIDI port backends): the
// program starts where one is missing and says why the device that needs it cannot be
// made. Bind throws DeviceError naming the library and the loader's reason; the handle
// stays open for the program's life. Any thread.
#pragma once

#include <string>
#include <type_traits>

namespace lyran {

class DynamicLibrary {
 public:
  DynamicLibrary(std::string what, std::string soname);

  template <class Function>
  void Bind(Function& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<Function>>(Symbol(name));
  }

 private:
  void* Symbol(const char* name);

  std::string what_, soname_;
  void* handle_ = nullptr;
};

}  // namespace lyran
