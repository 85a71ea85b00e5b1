// The song clock and the device contract, written once for every playback device: Open,
// Play, Pause, Stop, Close and Mode, and the completion notices in their order, over an
// event output (where the song's events go) moved by a clock driver (what makes its time
// pass): see event_output.h. The clock counts the open song's frames at the driver's
// rate while it plays (the synth's samples; a timer's ticks for a device with no audio)
// and steps finely near the song's last event, so that its end is seen at once.
//
// Threads: the contract (Open to Retire) on the UI thread only; every change of mode,
// position or song is made with the driver's lock held. Live, Step, Moved and
// EndIfFinished on the driver's thread with its lock held (or on the UI thread inside a
// contract call, which holds it). A notice is posted to the UI thread by whichever of
// the two ends the play, and delivered there through `deliver` unless the clock has gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/event_output.h"
#include "platform/ui_post.h"
#include "player/sequencer_device.h"
#include "player/smf_reader.h"

namespace lyran {

class SongClock {
 public:
  struct Timing {
    int rate = 44100;      // frames a second
    int fineStep = 64;     // frames of one step near the song's end
  };

  SongClock(EventOutput& output, ClockDriver& driver, Timing timing, Poster post, std::function<void()> deliver);
  SongClock(const SongClock&) = delete;
  SongClock& operator=(const SongClock&) = delete;

  // The contract (sequencer_device.h).
  void SetFileName(const std::string& cp932Path) { fileName_ = cp932Path; }
  const std::string& FileName() const { return fileName_; }
  void Open();
  void Play();
  void RequestNotice();
  void Pause();
  void Stop();
  void Close();
  DeviceMode Mode() const { return mode_.load(); }
  // The open song's facts; empty when none is open.
  const SmfFacts& OpenFile() const { return facts_; }
  // The device goes away: the song halts where it is, what sounds of it is cut, and the
  // mode is NotOpen, with no notice.
  void Retire();

  // The driver's side, its lock held.
  bool Live() const { return mode_.load() == DeviceMode::Playing; }
  // How many of `wanted` frames the clock may move in one step.
  int Step(int wanted) const;
  // The driver moved the song on by `frames` (nothing moves unless it plays).
  void Moved(int frames);
  int64_t Position() const { return position_; }
  // After a step: when the output has finished the song, the play ends here (mode
  // Stopped, its notice posted if requested) and this returns true, once.
  bool EndIfFinished();

 private:
  void RequireOpen() const;
  void Halt(DeviceMode mode);
  void PostNotice();

  EventOutput& output_;
  ClockDriver& driver_;
  const Timing timing_;
  Poster post_;
  std::function<void()> deliver_;
  std::string fileName_;           // UI thread

  // Changed with the driver's lock held; facts_ read on the UI thread without it (only
  // the UI thread changes it).
  SmfFacts facts_;
  int64_t position_ = 0;           // frames the open song has played
  bool ended_ = false;             // the open song played to its end

  std::atomic<DeviceMode> mode_{DeviceMode::NotOpen};
  std::atomic<bool> armed_{false};    // a completion notice is requested
  std::atomic<bool> endSeen_{false};  // this play ran to its end
  AliveToken alive_;
};

// The device's error for a song file: its name and why it cannot be opened.
DeviceError SongFileError(const std::string& cp932Path, const std::string& reason);

}  // namespace lyran
