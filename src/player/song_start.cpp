/*
 * Starts the song at the run's queue position and shows the outcome on the main window and the
 * play list window. Queue songs and single play resolve the line to a path differently, then meet
 * in StartSongFile, which sends a reset signal or sets the volume, tests the header and plays. The
 * run is only read here: after ResetSignal the caller must record that phase and start the same
 * position again, or the signal would repeat. The failure reason travels in failure_ from the
 * device or file step up to the message box.
 */
#include "player/song_start.h"

#include "core/cp932.h"
#include "core/file_system.h"
#include "playlist/document_path.h"
#include "playlist/list_entry.h"

namespace lyran {
namespace {

// The texts a song start shows, converted to CP932 once.
struct Texts {
  std::string missingFileStart = Sjis("ＭＩＤＩファイル（ ");
  std::string missingFileEnd = Sjis("）がありません");
  std::string unplayable = Sjis("選択されたＭＩＤＩファイルは再生できない形式です");
  std::string singleMissing = Sjis("選択されたＭＩＤＩファイルが見つかりません");
  std::string songs = Sjis("曲");
};
// The texts are built at the first call and kept for the program's life, so the references handed
// out stay valid.
const Texts& Text() {
  static const Texts texts;
  return texts;
}

// Indexed by SENDRST; the null entry at 0 means that no reset signal is sent.
const char* const kResetSignalFiles[] = {nullptr, "LYRAN_GM.MID", "LYRAN_GS.MID", "LYRAN_88.MID"};
const char* const kOrderWords[] = {"NOR", "NEW", "RND"};
const char* const kCycleWords[] = {"END", "LES"};

template <std::size_t N>
const char* Word(const char* const (&words)[N], unsigned index) {
  // An index past the table shows the first word, so an out-of-range CYCMODE reads as END.
  return words[index < N ? index : 0];
}

}  // namespace

// A Standard MIDI File begins with "MThd"; a file shorter than four bytes cannot match. Read
// errors pass to the caller, and HasPlayableHeader turns them into a failed start.
bool HasMidiHeader(const std::string& path) { return ReadFirstBytes(path, 4) == "MThd"; }

// Searching bytes works on CP932 text too, because "/" is never the second byte of a double-byte
// character. "a/b.MID" gives "b.MID"; a path without "/" comes back whole.
std::string FileNamePart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// File names are appended directly to resetSignalDir, so it must end with a separator.
SongStarter::SongStarter(PlayerContext& ctx, SongVolume& volume, std::string resetSignalDir)
    : ctx_(ctx), volume_(volume), resetSignalDir_(std::move(resetSignalDir)) {}

void SongStarter::RestoreReferenceVolume() {
  if (ctx_.st.settings.AUTOVOL == 1) volume_.RestoreReferenceVolume();
}

bool SongStarter::PlayFile(const std::string& path) {
  try {
    ctx_.device.SetFileName(path);
    ctx_.device.Open();
    ctx_.device.Play();
    // Asked for after Play, as the transport does on resume: this notice is what moves the run on
    // when the file ends.
    ctx_.device.RequestNotice();
    return true;
  } catch (const DeviceError& e) {
    // Nothing may stay open that looks as if it played.
    ctx_.device.Close();
    failure_ = e.what();
    return false;
  }
}

SongStart SongStarter::StartResetSignal(const RunState& run) {
  AppState& st = ctx_.st;
  const char* name = st.settings.SENDRST < 4 ? kResetSignalFiles[st.settings.SENDRST] : nullptr;
  std::string file;
  if (name) {
    // The second directory is tried only when it is set, since an empty one would make the name
    // relative to the working directory.
    if (FileExists(st.ProgramDir + name)) file = st.ProgramDir + name;
    else if (!resetSignalDir_.empty() && FileExists(resetSignalDir_ + name)) file = resetSignalDir_ + name;
  }
  // Song means here that nothing stands before the song, not that it has started.
  if (file.empty()) return SongStart::Song;
  if (!PlayFile(file)) return SongStart::Failed;
  ctx_.main.ShowDisplayText(".. No." + std::to_string(run.SongIndex() + 1), 1);
  return SongStart::ResetSignal;
}

SongStart SongStarter::StartSongFile(const std::string& path, const std::string& autoVolume, const RunState& run) {
  AppState& st = ctx_.st;
  // A reason left by an earlier song must not appear in this one's message box.
  failure_.clear();
  // After this song's reset signal the song itself starts.
  if (!run.ResetSignalPlaying()) {
    // Both ResetSignal and Failed end the start here, so the volume offset and the intro interval
    // wait for the song itself.
    if (SongStart signal = StartResetSignal(run); signal != SongStart::Song) return signal;
  }

  // Set before Play, so that the song's first notes already sound at its own level.
  if (st.settings.AUTOVOL == 1) volume_.ApplySongVolume(autoVolume);
  // The header is tested first, so a file that is not MIDI never reaches the device.
  if (!HasPlayableHeader(path) || !PlayFile(path)) return SongStart::Failed;
  // Seconds to milliseconds, set only once the song plays, so the reset signal does not use up
  // intro time.
  ctx_.introTimer.SetInterval(st.IntroSeconds * 1000);
  ctx_.view.SetDocumentButtons(DocumentExists(path, "TXT"), DocumentExists(path, "DOC"));
  return SongStart::Song;
}

SongStart SongStarter::StartListSong(const RunState& run) { return StartQueueSong(Variant::List, run); }
SongStart SongStarter::StartArtistSong(const RunState& run) { return StartQueueSong(Variant::Artist, run); }
SongStart SongStarter::StartEasySong(const RunState& run) { return StartQueueSong(Variant::Easy, run); }

SongStart SongStarter::StartQueueSong(Variant variant, const RunState& run) {
  const StringList& queue = ctx_.st.MainListBox;
  const int index = run.SongIndex();
  // An empty queue or a position past the last song fails without a message. In cycle END this is
  // how a run ends: the transport stops on Failed.
  if (index < 0 || index >= queue.Count()) return SongStart::Failed;

  const std::string& line = queue[index];
  std::string title, path, autoVolume;
  if (variant == Variant::Easy) {
    path = line;
    title = FileNamePart(line);
    // EASY lines are bare paths with no volume field, so the song plays at the reference level.
    autoVolume = "0";
  } else {
    PlayListEntry entry;
    ParseListLine(line, entry);
    title = entry.Title;
    path = entry.Path;
    autoVolume = entry.AutoVolume;
  }

  if (!FileExists(path)) {
    ctx_.main.ShowDisplayText(title, 2);
    ctx_.messages.ShowMessage(Text().missingFileStart + path + Text().missingFileEnd);
    return SongStart::Failed;
  }
  const SongStart started = StartSongFile(path, autoVolume, run);
  if (started == SongStart::Failed) {
    ctx_.main.ShowDisplayText(title, 2);
    ctx_.messages.ShowMessage(UnplayableMessage());
    return started;
  }
  // While the reset signal plays, its ".. No." text stays.
  if (started == SongStart::Song) {
    ctx_.main.ShowDisplayText(variant == Variant::Easy ? title + " /No." + std::to_string(index + 1) : title, 0);
  }
  // From here on the displays are set for a reset signal as well, so the row is already selected
  // while it plays.
  ctx_.main.ShowModeLetter();
  ctx_.view.SetCaption(PlayListCaption(variant));
  ctx_.view.SetPositionText(std::to_string(index + 1));
  ctx_.view.SelectRow(index);
  return started;
}

// With PLAYMOD PROG, QueueList 1, order RND, cycle LES and 12 lines the caption is "PROG-1
// (RND/LES) 12曲".
std::string SongStarter::PlayListCaption(Variant variant) const {
  const Settings& s = ctx_.st.settings;
  std::string order = Word(kOrderWords, s.RNDMODE);
  std::string tail = "/" + std::string(Word(kCycleWords, s.CYCMODE)) + ") " +
                     std::to_string(ctx_.st.MainListBox.Count()) + Text().songs;
  switch (variant) {
    case Variant::List:
      return std::string(s.PLAYMOD == PROG ? "PROG" : "LIST") + "-" + std::to_string(ctx_.st.QueueList) + " (" +
             order + tail;
    case Variant::Artist:
      return "ARTIST (" + order + tail;
    case Variant::Easy:
      // NEW orders like NOR in a directory run.
      return "EASY (" + std::string(s.RNDMODE == RND ? "RND" : "NOR") + tail;
  }
  return {};
}

// Runs once for the reset signal and again for the file itself, each time from the queue's line at
// the position.
SongStart SongStarter::StartSinglePlay(const RunState& run) {
  const StringList& queue = ctx_.st.MainListBox;
  if (run.SongIndex() < 0 || run.SongIndex() >= queue.Count()) return SongStart::Failed;
  std::string path = queue[run.SongIndex()];
  std::string name = FileNamePart(path);
  if (!FileExists(path)) {
    ctx_.main.ShowDisplayText(name, 2);
    ctx_.messages.ShowMessage(Text().singleMissing);
    return SongStart::Failed;
  }
  ctx_.main.SetPlayPicture(true);
  const SongStart started = StartSongFile(path, "0", run);
  if (started != SongStart::Failed) {
    ctx_.view.SetCaption("SINGLE PLAY MODE");
    ctx_.view.ShowQueueLines(queue, QueueLineForm::Path);
    // As in StartQueueSong, the name must not replace the reset signal's ".. No." text.
    if (started == SongStart::Song) ctx_.main.ShowDisplayText(name, 0);
    return started;
  }
  // Nothing plays, so the Play button does not say it does.
  ctx_.main.SetPlayPicture(false);
  ctx_.main.ShowDisplayText(name, 2);
  ctx_.messages.ShowMessage(UnplayableMessage());
  return started;
}

// A file without the header returns false and leaves failure_ empty, while a read error also
// stores its reason. The message box then has one line or two.
bool SongStarter::HasPlayableHeader(const std::string& path) {
  try {
    return HasMidiHeader(path);
  } catch (const std::runtime_error& e) {
    failure_ = e.what();
    return false;
  }
}

// The box of an unplayable file, with the reason on a line of its own when there is one.
std::string SongStarter::UnplayableMessage() const {
  if (failure_.empty()) return Text().unplayable;
  // failure_ is UTF-8 and the fixed text is already CP932, so only the reason is converted.
  return Text().unplayable + "\r\n" + Sjis(failure_);
}

}  // namespace lyran
