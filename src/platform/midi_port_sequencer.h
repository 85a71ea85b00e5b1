// The playback device that plays to a MIDI port (a sound module on a cable, a software
// synth): the song clock with the device contract (song_clock.h) over two parts of its
// own. Its event output walks the clean file's events (smf_timeline.h) and hands each to
// the port a little ahead of its time, stamped with that time, and keeps what sounds
// (channel_memory.h): at every halt each held note gets its note-off, then All Sound Off
// and All Notes Off go to all sixteen channels; a song that goes on after a pause first
// gets its channel setup again. Its clock driver is a thread of its own on the monotonic
// clock: the song's time is the clock's, whatever the port does. A reset signal plays to
// its written end, the wait the module needs after it. A port that goes away while a
// song plays takes nothing more; the song still ends at its time.
//
// Threads: the contract and SetMasterVolume on the UI thread; the clock's thread hands
// the events over with the lock held. Notices are posted as the song clock posts them.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/channel_memory.h"
#include "platform/event_output.h"
#include "platform/midi_port.h"
#include "platform/song_clock.h"
#include "platform/ui_post.h"
#include "player/sequencer_device.h"
#include "player/smf_timeline.h"

namespace lyran {

class MidiPortSequencer final : public SequencerDevice, private EventOutput, private ClockDriver {
 public:
  MidiPortSequencer(std::unique_ptr<MidiPort> port, Poster post);
  ~MidiPortSequencer() override;
  MidiPortSequencer(const MidiPortSequencer&) = delete;
  MidiPortSequencer& operator=(const MidiPortSequencer&) = delete;

  void SetFileName(const std::string& cp932Path) override { clock_.SetFileName(cp932Path); }
  std::string FileName() const override { return clock_.FileName(); }
  void Open() override { clock_.Open(); }
  void Play() override { clock_.Play(); }
  void RequestNotice() override { clock_.RequestNotice(); }
  void Pause() override { clock_.Pause(); }
  void Stop() override { clock_.Stop(); }
  void Close() override { clock_.Close(); }
  DeviceMode Mode() const override { return clock_.Mode(); }
  const SmfFacts& OpenFile() const { return clock_.OpenFile(); }

  const std::string& PortName() const { return port_->Name(); }
  bool PortAlive();
  // The Universal Real Time Master Volume message for a 16-bit linear level, after what
  // has been handed over.
  void SetMasterVolume(uint16_t level);

 private:
  // The event output; the lock held.
  void Prepare() override;
  std::string Load(CleanSmf& song) override;
  void Unload() override;
  void Go(bool resume) override;
  void Halt(bool cut) override;
  bool Finished() const override;
  bool WaitsAfterSetup() const override { return true; }

  // The clock driver.
  std::unique_lock<std::mutex> Hold() override { return std::unique_lock(mutex_); }
  void Run() override;

  void Loop();
  // The lock held: moves the clock to `now` and hands over what is due; when to wake.
  MonoTime Advance(MonoTime now);
  void SendAt(MonoTime at, std::string_view bytes);
  void Silence(MonoTime now);

  std::unique_ptr<MidiPort> port_;
  const std::chrono::microseconds lead_;

  std::mutex mutex_;
  std::condition_variable wake_;
  // With the lock held.
  std::vector<TimedMidiEvent> timeline_;
  std::size_t next_ = 0;           // the first event not handed over
  int64_t endMicros_ = 0;          // the song's end, its written wait included
  int64_t playFrom_ = 0;           // the song's time (microseconds) where this play began
  MonoTime origin_{};              // when the event at playFrom_ goes out
  MonoTime lastStamp_{};           // the latest time handed to the port
  ChannelMemory memory_;
  bool quit_ = false;

  SongClock clock_;
  std::thread thread_;             // started by the first Play
};

// The Master Volume message (F0 7F 7F 04 01 ll mm F7) for a 16-bit linear level.
std::string MasterVolumeMessage(uint16_t level);

}  // namespace lyran
