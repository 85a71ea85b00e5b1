// FluidSynth, loaded the first time a synth is made instead of when the program starts:
// linked in, the library and the audio back-ends it brings (some fifty libraries) would
// cost every start before the first paint. Every call into FluidSynth goes through the
// table Fluid() returns; the types come from FluidSynth's own header. Any thread.
#pragma once

#include <fluidsynth.h>

#include <memory>

// libfluidsynth.so.3 is the library of FluidSynth 2.x: the table's prototypes must be its.
static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "the program loads libfluidsynth.so.3, FluidSynth 2.x");

// Every FluidSynth function the program calls.
#define LYRAN_FLUID_FUNCTIONS(X)          \
  X(fluid_free)                           \
  X(fluid_set_log_function)               \
  X(new_fluid_settings)                   \
  X(delete_fluid_settings)                \
  X(fluid_settings_setint)                \
  X(fluid_settings_setstr)                \
  X(fluid_settings_setnum)                \
  X(fluid_settings_getint)                \
  X(fluid_settings_getnum)                \
  X(fluid_settings_dupstr)                \
  X(new_fluid_synth)                      \
  X(delete_fluid_synth)                   \
  X(fluid_synth_write_float)              \
  X(fluid_synth_all_sounds_off)           \
  X(fluid_synth_cc)                       \
  X(fluid_synth_program_change)           \
  X(fluid_synth_system_reset)             \
  X(fluid_synth_reverb_on)                \
  X(fluid_synth_chorus_on)                \
  X(fluid_synth_get_active_voice_count)   \
  X(fluid_synth_get_channel_preset)       \
  X(fluid_synth_sfload)                   \
  X(fluid_synth_sfunload)                 \
  X(fluid_synth_sfcount)                  \
  X(fluid_synth_add_sfont)                \
  X(fluid_synth_remove_sfont)             \
  X(fluid_synth_get_sfont)                \
  X(fluid_synth_get_sfont_by_id)          \
  X(new_fluid_sfont)                      \
  X(delete_fluid_sfont)                   \
  X(fluid_sfont_get_id)                   \
  X(fluid_sfont_get_data)                 \
  X(fluid_sfont_set_data)                 \
  X(fluid_sfont_iteration_start)          \
  X(fluid_sfont_iteration_next)           \
  X(new_fluid_preset)                     \
  X(delete_fluid_preset)                  \
  X(fluid_preset_get_name)                \
  X(new_fluid_player)                     \
  X(delete_fluid_player)                  \
  X(fluid_player_add_mem)                 \
  X(fluid_player_play)                    \
  X(fluid_player_stop)                    \
  X(fluid_player_get_status)              \
  X(fluid_player_set_tick_callback)       \
  X(new_fluid_audio_driver2)              \
  X(delete_fluid_audio_driver)

namespace lyran {

// The library's soname.
inline constexpr char kFluidLibraryName[] = "libfluidsynth.so.3";

struct FluidLibrary {
#define LYRAN_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
  LYRAN_FLUID_FUNCTIONS(LYRAN_FLUID_MEMBER)
#undef LYRAN_FLUID_MEMBER
};

// The library, loaded at the first call and kept for the program's life. Throws
// DeviceError naming the library and the loader's reason when it or one of its functions
// cannot be found; the next call then tries again.
const FluidLibrary& Fluid();

// FluidSynth's handles, each deleted by its own function: held in these, the order in
// which they go follows from the order in which their holders declare them.
struct FluidDelete {
  void operator()(fluid_settings_t* settings) const { Fluid().delete_fluid_settings(settings); }
  void operator()(fluid_synth_t* synth) const { Fluid().delete_fluid_synth(synth); }
  void operator()(fluid_player_t* player) const { Fluid().delete_fluid_player(player); }
  void operator()(fluid_audio_driver_t* driver) const { Fluid().delete_fluid_audio_driver(driver); }
};
template <class Handle>
using FluidPtr = std::unique_ptr<Handle, FluidDelete>;

}  // namespace lyran
