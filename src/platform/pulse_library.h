// The PulseAudio client library (libpulse, which PulseAudio and PipeWire's PulseAudio
// server both answer), loaded the first time the desktop's output opens, like FluidSynth:
// the program runs where it is missing and plays through ALSA. Every call goes through the
// table Pulse() returns; the types come from the library's own headers. Any thread.
#pragma once

#include <pulse/pulseaudio.h>

#define LYRAN_PULSE_FUNCTIONS(X)        \
  X(pa_threaded_mainloop_new)           \
  X(pa_threaded_mainloop_free)          \
  X(pa_threaded_mainloop_start)         \
  X(pa_threaded_mainloop_stop)          \
  X(pa_threaded_mainloop_lock)          \
  X(pa_threaded_mainloop_unlock)        \
  X(pa_threaded_mainloop_get_api)       \
  X(pa_proplist_new)                    \
  X(pa_proplist_free)                   \
  X(pa_proplist_sets)                   \
  X(pa_context_new_with_proplist)       \
  X(pa_context_set_state_callback)      \
  X(pa_context_connect)                 \
  X(pa_context_disconnect)              \
  X(pa_context_unref)                   \
  X(pa_context_get_state)               \
  X(pa_stream_new_with_proplist)        \
  X(pa_stream_set_state_callback)       \
  X(pa_stream_set_write_callback)       \
  X(pa_stream_connect_playback)         \
  X(pa_stream_disconnect)               \
  X(pa_stream_unref)                    \
  X(pa_stream_get_state)                \
  X(pa_stream_begin_write)              \
  X(pa_stream_write)                    \
  X(pa_stream_proplist_update)          \
  X(pa_operation_unref)                 \
  X(pa_channel_map_init_stereo)

namespace lyran {

inline constexpr char kPulseLibraryName[] = "libpulse.so.0";

struct PulseLibrary {
#define LYRAN_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
  LYRAN_PULSE_FUNCTIONS(LYRAN_PULSE_MEMBER)
#undef LYRAN_PULSE_MEMBER
};

// The library, loaded at the first call and kept for the program's life. Throws
// DeviceError naming the library and the loader's reason when it or one of its functions
// cannot be found; the next call then tries again.
const PulseLibrary& Pulse();

}  // namespace lyran
