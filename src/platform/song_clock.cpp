#include "platform/song_clock.h"

#include <algorithm>
#include <optional>

#include "core/cp932.h"
#include "core/file_system.h"

namespace lyran {
namespace {

// Larger files are not songs; reading them whole would only cost memory.
constexpr std::uintmax_t kMaxSongBytes = 64u << 20;
// Farther than this from the song's last event (by its tempo map) the clock moves by the
// driver's whole request at once, which costs the synth less.
constexpr double kNearEndSeconds = 0.25;

std::string ReadSongFile(const std::string& cp932Path) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFileUpTo(cp932Path, kMaxSongBytes);
  } catch (const FileReadError& e) {
    throw SongFileError(cp932Path, e.Reason());
  }
  if (!bytes) throw SongFileError(cp932Path, "ＭＩＤＩファイルとしては大きすぎます");
  return std::move(*bytes);
}

}  // namespace

DeviceError SongFileError(const std::string& cp932Path, const std::string& reason) {
  return DeviceError("ＭＩＤＩファイル「" + Cp932ToUtf8(cp932Path) + "」を開けません: " + reason);
}

SongClock::SongClock(EventOutput& output, ClockDriver& driver, Timing timing, Poster post,
                     std::function<void()> deliver)
    : output_(output), driver_(driver), timing_(timing), post_(std::move(post)), deliver_(std::move(deliver)) {}

void SongClock::Open() {
  Close();
  output_.Prepare();
  CleanSmf song;
  try {
    song = ReadStandardMidiFile(ReadSongFile(fileName_));
  } catch (const SmfUnplayable& e) {
    throw SongFileError(fileName_, e.what());
  }
  if (song.facts.setupOnly && !output_.WaitsAfterSetup()) {
    song.facts.lastTick = song.facts.lastMessageTick;
    song.facts.lastEventSeconds = song.facts.lastMessageSeconds;
  }
  auto hold = driver_.Hold();
  if (std::string refused = output_.Load(song); !refused.empty()) throw SongFileError(fileName_, refused);
  facts_ = song.facts;
  position_ = 0;
  ended_ = false;
  endSeen_ = false;
  mode_ = DeviceMode::Stopped;
}

void SongClock::Play() {
  RequireOpen();
  const DeviceMode before = mode_.load();
  if (before == DeviceMode::Playing) return;
  endSeen_ = false;
  bool atEnd;
  {
    auto hold = driver_.Hold();
    atEnd = ended_ || output_.Finished();
    if (atEnd) {
      // The song already played to its end: the play ends at once (starting it again
      // would play the file over).
      ended_ = true;
      mode_ = DeviceMode::Stopped;
      endSeen_ = true;
    } else {
      output_.Go(before == DeviceMode::Paused);
      mode_ = DeviceMode::Playing;
    }
  }
  if (atEnd) {
    if (armed_.exchange(false)) PostNotice();
    return;
  }
  try {
    driver_.Run();
  } catch (...) {
    auto hold = driver_.Hold();
    output_.Halt(false);
    mode_ = before;
    throw;
  }
  // Continuing after Pause asks for the notice of the continued play.
  if (before == DeviceMode::Paused) RequestNotice();
}

void SongClock::RequestNotice() {
  if (mode_ == DeviceMode::NotOpen) return;
  armed_ = true;
  // The play may have ended before the request; the end then did not post.
  if (endSeen_ && armed_.exchange(false)) PostNotice();
}

void SongClock::Pause() {
  RequireOpen();
  Halt(DeviceMode::Paused);
}

void SongClock::Stop() {
  RequireOpen();
  Halt(DeviceMode::Stopped);
}

// A song that ended by itself keeps sounding as it was written (a held note's release, the
// reverb); the next song cuts it off, or it rings out.
void SongClock::Close() {
  if (mode_ == DeviceMode::NotOpen) return;
  if (mode_ == DeviceMode::Playing) {
    Halt(DeviceMode::NotOpen);
  } else {
    mode_ = DeviceMode::NotOpen;
    endSeen_ = false;
    if (armed_.exchange(false)) PostNotice();
  }
  auto hold = driver_.Hold();
  output_.Unload();
  facts_ = {};
}

void SongClock::Retire() {
  auto hold = driver_.Hold();
  output_.Halt(true);
  mode_ = DeviceMode::NotOpen;
}

int SongClock::Step(int wanted) const {
  if (!Live()) return wanted;
  const double left = facts_.lastEventSeconds - double(position_) / timing_.rate;
  return left > double(wanted) / timing_.rate + kNearEndSeconds ? wanted : std::min(timing_.fineStep, wanted);
}

void SongClock::Moved(int frames) {
  if (Live()) position_ += frames;
}

bool SongClock::EndIfFinished() {
  if (!Live() || !output_.Finished()) return false;
  mode_ = DeviceMode::Stopped;
  ended_ = true;
  endSeen_ = true;
  if (armed_.exchange(false)) PostNotice();
  return true;
}

void SongClock::RequireOpen() const {
  if (mode_ == DeviceMode::NotOpen) throw NotOpenError();
}

// The event output halts where it is; what sounds is cut off (faded where it played).
void SongClock::Halt(DeviceMode mode) {
  {
    auto hold = driver_.Hold();
    output_.Halt(mode_ == DeviceMode::Playing);
    mode_ = mode;
  }
  endSeen_ = false;
  if (armed_.exchange(false)) PostNotice();
}

void SongClock::PostNotice() {
  post_(alive_.Guard([this] {
    if (deliver_) deliver_();
  }));
}

}  // namespace lyran
