// AppState: the one set of program-wide variables, created once and owned by the
// program; every window and player routine reads and writes it on the UI thread. The
// run's phase and position are not here: the transport owns them (player/run_state.h).
// Texts are CP932 bytes; each field has the width and start value the program defines.
#pragma once

#include <cstdint>
#include <string>

#include "core/string_list.h"

namespace lyran {

// The 39 values of LYRAN95.INI and the sound source page's three of our own, with their
// defaults. Directory values are empty or end in "/".
struct Settings {
  std::string TIMBAND = "060912131722";
  int16_t DELUXED = 0;
  int16_t ATSTART = 0;
  int16_t ICONACT = 0;
  uint8_t FIXDPOS = 4;
  uint8_t ADJUSTH = 0;
  uint8_t ADJUSTV = 0;
  uint8_t PLAYMOD = 5;   // PlayMode: 0 LIST0, 1 LIST1, 2 2LIST, 3 PROG, 4 ARTS, 5 EASY
  uint8_t CYCMODE = 0;   // CycleMode: 0 END, 1 LES
  uint8_t RNDMODE = 0;   // OrderMode: 0 NOR, 1 NEW, 2 RND
  std::string EASYDIR;
  std::string LST0DIR;
  std::string LST1DIR;
  std::string EDTPATH;
  uint8_t POSCTRL = 0;
  uint8_t VIWFRNT = 0;
  uint8_t INTLOCK = 1;
  uint8_t AUTOVOL = 0;
  uint8_t USEHNT1 = 1;
  uint8_t USEHNT2 = 1;
  uint8_t PROGRM[6] = {0, 0, 0, 0, 0, 0};  // PROGRM0 ... PROGRM5
  uint8_t SENDRST = 1;
  std::string CNVTRCP = "CVS.EXE % -Flog -O#";
  std::string CNVTMCP = "CVS.EXE % -Flog -O#";
  std::string CNVTR36 = "CVS.EXE % -Flog -O#";
  std::string CNVTSNG = "SNG2S.EXE % /O#";
  std::string CNVTMM2 = "MM2S.EXE % /O#";
  std::string CNVTMMC = "MM2S.EXE % /O#";
  std::string CNVTSEQ = "MM2S.EXE % /O#";
  std::string INITVOL = "BFFFBFFF";
  uint8_t USEFONT = 0;
  uint8_t FONTSIZ = 13;
  uint8_t AUTOCLS = 0;
  uint8_t CLSTIME = 30;
  // The sound source page's own: the SoundFont file (empty: the default rule of the
  // README) and reverb and chorus on (1) or off (0).
  std::string SNDFONT;
  uint8_t EFFECTS = 1;
  // Where the songs go: empty for the embedded synth, else a MIDI port as
  // "alsa:<client>:<port>" or "jack:<client>:<port>", named as the system names it.
  std::string MIDIOUT;

  bool operator==(const Settings&) const = default;
};

enum PlayMode : uint8_t { LIST0 = 0, LIST1 = 1, LIST2 = 2, PROG = 3, ARTS = 4, EASY = 5 };
enum OrderMode : uint8_t { NOR = 0, NEW = 1, RND = 2 };
enum CycleMode : uint8_t { END = 0, LES = 1 };

// The saved window positions of LYRAN95.POS; -999 marks an unusable value in the file.
struct Positions {
  int16_t MANHPOS = 0;
  int16_t MANVPOS = 0;
  int16_t VIWHPOS = 0;
  int16_t VIWVPOS = 0;
  int16_t VIWSIZE = 0;

  bool operator==(const Positions&) const = default;
};
inline constexpr int16_t kUnusablePosition = -999;

struct AppState {
  Settings settings;
  Positions positions;

  // Directories, each ending in "/".
  std::string ProgramDir;
  std::string List0FileDir;
  std::string List1FileDir;

  // Why LYRAN95.INI and LYRAN95.POS could not be read when they were taken in (UTF-8;
  // empty when they were read or were not there): such a file is never written over.
  std::string SettingsFileUnread;
  std::string PositionFileUnread;

  // Player; the run's phase and position are the transport's (player/run_state.h).
  uint8_t QueueList = 0;
  int16_t IntroSeconds = 30;
  bool ViewShown = false;

  // Volume
  int16_t ActualVolume = 0;
  uint16_t VolumeDeviceId = 0;

  // Dialogs
  std::string DirectoryChoice;
  std::string RefTarget;
  std::string ListTxtPath;
  std::string ListDocPath;
  int16_t RemoteSavedLeft = 0;
  int16_t RemoteSavedTop = 0;
  int16_t ViewBaseWidth = 0;
  int16_t ViewListBaseWidth = 0;
  int16_t ViewLabelBaseLeft = 0;

  // The main window's hidden working lists.
  StringList MainListBox;   // the PlayQueue
  StringList EditListBox;   // the play list editor's working list

  std::string List0File() const { return List0FileDir + "LYRAN.DT0"; }
  std::string List1File() const { return List1FileDir + "LYRAN.DT1"; }
  std::string ListFile(int list) const { return list == 0 ? List0File() : List1File(); }
};

}  // namespace lyran
