// The two seams of a playback device beside its song clock (song_clock.h). An event output
// is where a song's events go: the embedded synth's player, or a MIDI port. A clock driver
// is what moves the song's clock: the output stage's audio thread, as the synth renders,
// or a timer on the monotonic clock for a device with no audio. The song clock calls the
// event output on the UI thread with the driver's lock held, so that no step of the clock
// runs meanwhile; Finished also on the driver's thread, the lock held.
#pragma once

#include <mutex>
#include <string>

#include "player/smf_reader.h"

namespace lyran {

class EventOutput {
 public:
  virtual ~EventOutput() = default;

  // Before a song file is read, the lock not held: throws DeviceError when nothing could
  // play it (no synth, no SoundFont, no port).
  virtual void Prepare() = 0;
  // Takes the open song's clean file (it may rewrite the bytes it is handed); returns why
  // it cannot, or nothing.
  virtual std::string Load(CleanSmf& song) = 0;
  // Lets the open song go.
  virtual void Unload() = 0;
  // The song's events go out from where they halted (`resume`, after a Pause), or the
  // song starts, cutting off first what still sounds of the song before.
  virtual void Go(bool resume) = 0;
  // No more events go out and nothing is left sounding; `cut`: the song was playing, and
  // what still sounds of it fades out rather than stopping dead.
  virtual void Halt(bool cut) = 0;
  // The song's last event has gone out, or the output gave up on the song.
  virtual bool Finished() const = 0;
  // Whether a file that only sets the output up (a reset signal, which holds no note)
  // plays on after its last message to its end of track: a sound module behind a MIDI
  // port needs that written wait to settle after a reset; a synth that takes each
  // message at once does not, and the file ends with its last message, so that the
  // song after it follows without a gap.
  virtual bool WaitsAfterSetup() const = 0;
};

class ClockDriver {
 public:
  virtual ~ClockDriver() = default;

  // The lock the driver's thread holds while it moves the clock.
  virtual std::unique_lock<std::mutex> Hold() = 0;
  // Play: the clock moves from now on (the output opens, the driver's thread runs and
  // stops waiting for the next song). UI thread, the lock not held; throws DeviceError
  // when the output cannot open.
  virtual void Run() = 0;
};

}  // namespace lyran
