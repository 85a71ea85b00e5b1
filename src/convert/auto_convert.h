// Single play and auto convert: a chosen MIDI file stops the run and plays alone; a song
// file of another sequencer format goes to its converter, which writes a MIDI file into
// the directory chosen in the conversion target dialog, and that file plays when the
// converter has ended. The song playing meanwhile goes on, and another conversion may
// start during the wait; each plays its own result. UI thread.
#pragma once

#include <memory>
#include <string>

#include "convert/convert_ports.h"
#include "core/app_state.h"
#include "core/message_port.h"
#include "player/ports.h"

namespace lyran {

// The single play button's hint and its file dialog (UTF-8, for the window): the title and
// the filters, the first of them selected. "*.MID" matches any letter case and "*.*" is
// every file.
inline constexpr const char* kSingleBitBtnHint = "単曲再生またはオートコンバートをする";
inline constexpr const char* kSinglePlayDialogTitle = "ＭＩＤＩファイルを選択してください";
struct FileFilter {
  const char* caption;
  const char* pattern;
};
inline constexpr FileFilter kSinglePlayFilters[] = {
    {"MID File(*.MID)", "*.MID"},
    {"RCP File(*.RCP)", "*.RCP"},
    {"SNG File(*.SNG)", "*.SNG"},
    {"ALL File(*.*)", "*.*"},
};

struct ConvertPorts {
  FileProbe& files;
  ProgramRunner& runner;
  MainView& main;              // ShowDisplayText
  MessagePort& messages;
  TargetDirectoryChooser& target;
  SinglePlayStart& single;
};

class AutoConvert {
 public:
  AutoConvert(AppState& st, ConvertPorts ports);
  ~AutoConvert();
  AutoConvert(const AutoConvert&) = delete;
  AutoConvert& operator=(const AutoConvert&) = delete;

  // What the single play button does with the file chosen in its dialog (a full path).
  void PlayChosenFile(const std::string& path);
  // A foreign file: its template, the target dialog, then RunConverter.
  void ChooseConverter(const std::string& path);
  // Builds and starts the converter's command and returns; the output plays when the
  // converter has ended. `outputDir` ends with "/" or is empty.
  void RunConverter(const std::string& templ, const std::string& source, const std::string& outputDir);

 private:
  void ConverterEnded(const std::string& output, ProgramEnd end);
  // A path that the one-line queue would cut is refused, never played cut.
  bool FitsTheQueue(const std::string& path);
  void Notice(const std::string& cp932Text);

  AppState& st_;
  ConvertPorts ports_;
  // Ends of converters that outlive this object are dropped.
  std::shared_ptr<AutoConvert*> self_;
};

}  // namespace lyran
