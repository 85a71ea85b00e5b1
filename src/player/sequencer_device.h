// SequencerDevice: the program's one playback device, playing one MIDI file at a time.
// Called on the UI thread only; completion notices are posted back to the UI thread and
// handled there in posting order.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace lyran {

// A device failure; its text is shown in the application's error box.
class DeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// NotOpen: no file; Stopped: a file open and not playing (after Open, Stop or its end);
// Playing; Paused: halted by Pause, to go on where it halted.
enum class DeviceMode { Stopped, Playing, Paused, NotOpen };

class SequencerDevice {
 public:
  virtual ~SequencerDevice() = default;

  // The handler of completion notices; runs on the UI thread, after the handler that
  // caused the notice has returned (or inside a nested event loop).
  void SetNoticeHandler(std::function<void()> handler) { noticeHandler_ = std::move(handler); }

  virtual void SetFileName(const std::string& cp932Path) = 0;
  virtual std::string FileName() const = 0;
  // Closes a file still open and opens FileName; throws DeviceError.
  virtual void Open() = 0;
  // Starts, or continues after Pause; returns at once. Throws DeviceError when no file is open.
  virtual void Play() = 0;
  // Right after the Play that starts a file: the end of the play, or the next Stop,
  // Pause, Close or Play, posts a completion notice.
  virtual void RequestNotice() = 0;
  // Halts at the current position (mode Paused). Throws DeviceError when no file is open.
  virtual void Pause() = 0;
  // Halts; the file stays open (mode Stopped). Throws DeviceError when no file is open.
  virtual void Stop() = 0;
  // Closes the open file, if any (mode NotOpen).
  virtual void Close() = 0;
  virtual DeviceMode Mode() const = 0;

 protected:
  // For implementations: deliver one notice (already on the UI thread).
  void DeliverNotice() {
    if (noticeHandler_) noticeHandler_();
  }

 private:
  std::function<void()> noticeHandler_;
};

// The device's error for Play, Pause and Stop without an open file.
inline DeviceError NotOpenError() { return DeviceError("ＭＩＤＩデバイスが開かれていません（開いているファイルがない）"); }

}  // namespace lyran
