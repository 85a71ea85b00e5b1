// A FIFO or a directory where the program expects one of its files: every reader gives
// its ordinary answer at once (an error, the defaults, a skipped file) and none waits
// for a writer of the FIFO that never comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/position_file.h"
#include "core/settings_file.h"
#include "player/artist_choice.h"
#include "player/song_selection.h"
#include "player/song_start.h"
#include "playlist/list_loader.h"
#include "playlist/midi_title.h"
#include "playlist/path_check.h"
#include "support/fakes.h"
#include "support/midi_file.h"
#include "support/no_wait.h"
#include "support/odd_files.h"
#include "support/temp_dir.h"

namespace lyran {
namespace {

using test::OddKind;

// CheckListPaths asks for a progress display, but the test reads its result alone, so these calls
// do nothing.
class NoProgress : public ProgressPort {
 public:
  void Begin() override {}
  void Show(int, int) override {}
  void End() override {}
};

// Lets SongStarter be built without a real volume control; the single play row looks at the device
// log instead.
class NoVolume : public SongVolume {
 public:
  void ApplySongVolume(const std::string&) override {}
  void RestoreReferenceVolume() override {}
};

// True for a std::runtime_error, the ordinary error of these readers. An exception of another type
// leaves the function and does not count as an answer, and a normal return gives false.
bool Throws(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::runtime_error&) {
    return true;
  }
  return false;
}

// One row of the test: a file name to replace and a call that meets it. A file name may stand in
// several rows, because different readers open the same file.
struct Reader {
  const char* file;   // the file in the program directory that is not a regular file
  const char* what;
  // The reader as the program runs it; true when it gave its ordinary answer.
  std::function<bool(test::FakeWorld&, const std::string& odd)> answers;
};

const Reader kReaders[] = {
    {"LYRAN.DT0", "Play of list 0 ends with the error",
     [](test::FakeWorld& w, const std::string&) {
       // The error alone is not enough: the queue must also stay empty.
       return Throws([&] { BuildListQueue(w.ctx, 0); }) && w.st.MainListBox.Count() == 0;
     }},
    {"LYRAN.DT1", "Play of both lists ends with the error",
     [](test::FakeWorld& w, const std::string&) {
       test::TempDir lists;
       lists.write("LYRAN.DT0", "good\tp\t+0\t1\r\n");
       // List 0 is a good file in its own directory, so the error can come from list 1 alone. In
       // the program directory list 0 would be missing, and the row could pass for that reason.
       w.st.List0FileDir = lists.dir();
       return Throws([&] { BuildListQueue(w.ctx, 2); });
     }},
    {"LYRAN.DT0", "the list page says it cannot read the list",
     [](test::FakeWorld& w, const std::string&) {
       std::vector<std::string> titles;
       return Throws([&] { LoadListForEdit(w.st, 0, titles, w.messages); }) && titles.empty();
     }},
    {"LYRAN.DT1", "the path check says it cannot read the list",
     [](test::FakeWorld& w, const std::string&) {
       NoProgress progress;
       return CheckListPaths(w.st, 1, progress).outcome == PathCheckResult::Outcome::Unreadable;
     }},
    {"LYRAN.DT0", "the artist choice ends with the error",
     [](test::FakeWorld& w, const std::string&) { return Throws([&] { CollectArtists(w.ctx, 0); }); }},
    {"LYRAN95.INI", "the settings keep their defaults",
     [](test::FakeWorld& w, const std::string&) {
       w.st.settings.PLAYMOD = 1;
       // The read goes into a new state that shares just the program directory, so equality with
       // Settings{} shows that it changed no setting.
       AppState fresh;
       fresh.ProgramDir = w.st.ProgramDir;
       ReadSettingsFile(fresh);
       return fresh.settings == Settings{};
     }},
    {"LYRAN95.POS", "the bar takes its fixed place",
     [](test::FakeWorld& w, const std::string&) { return !ReadPositionFile(w.st); }},
    {"LYRAN95.NG0", "rejected lines are still set aside, with a message",
     [](test::FakeWorld& w, const std::string&) {
       test::TempDir lists;
       lists.write("LYRAN.DT0", "good\tp\t+0\t1\r\nbad line\r\n");
       w.st.List0FileDir = lists.dir();
       std::vector<std::string> titles;
       LoadListForEdit(w.st, 0, titles, w.messages);
       // The second line has no TAB and is rejected. The good title must still load, with a single
       // message.
       return titles == std::vector<std::string>{"good"} && w.messages.shown.size() == 1;
     }},
    {"LYRAN_GM.MID", "the song plays without the reset signal",
     [](test::FakeWorld& w, const std::string&) {
       NoVolume volume;
       SongStarter starter(w.ctx, volume, "");
       w.st.settings.SENDRST = 1;
       const std::string song = w.st.ProgramDir + "tune.mid";
       std::ofstream(song, std::ios::binary) << test::Header(0, 1, 96);
       w.st.MainListBox.Add(song);
       // The first log entry must be the song's own open, so nothing was opened for the reset
       // ahead of it.
       return starter.StartSinglePlay(RunState{}) == SongStart::Song && !w.device.log.empty() &&
              w.device.log[0] == "Open " + song;
     }},
    {"song.mid", "the add operations cannot read the title",
     [](test::FakeWorld&, const std::string& odd) { return Throws([&] { ReadMidiTitle(odd); }); }},
    {"song.mid", "single play cannot test the header",
     [](test::FakeWorld&, const std::string& odd) { return Throws([&] { HasMidiHeader(odd); }); }},
};

TEST(FileInPlace, EveryReaderAnswersAtOnce) {
  for (OddKind kind : {OddKind::Fifo, OddKind::Directory}) {
    for (const Reader& reader : kReaders) {
      test::TempDir home;
      test::FakeWorld w;
      w.st.ProgramDir = w.st.List0FileDir = w.st.List1FileDir = home.dir();
      const std::string odd = home.file(reader.file);
      // The odd file has to be there before the reader runs; otherwise the row would test a
      // missing file.
      test::MakeOdd(kind, odd);
      const std::string what = std::string(reader.file) + " as a " + test::OddKindName(kind) + ": " + reader.what;
      // Starts false so that a reader which never finishes cannot pass the second check.
      bool answered = false;
      EXPECT_TRUE(test::ReturnsWithoutWaiting([&] { answered = reader.answers(w, odd); }, {odd})) << what << " waited";
      EXPECT_TRUE(answered) << what;
    }
  }
}

}  // namespace
}  // namespace lyran
