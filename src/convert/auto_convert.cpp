#include "convert/auto_convert.h"

#include "convert/converter_command.h"
#include "core/cp932.h"

namespace lyran {
namespace {

// The notices of single play and auto convert, converted to CP932 once.
struct Texts {
  std::string notTarget = Sjis(".. 対象外ファイル");
  std::string noConverter = Sjis(".. コンバータがない");
  std::string outputExists = Sjis(".. 同名ファイルあり");
  std::string autoConvert = ".. AUTO CONVERT";
  std::string failed = Sjis(".. コンバートに失敗");
  std::string tooLong = Sjis(".. パスが長すぎる");
  std::string tooLongMessage =
      Sjis("パスが ") + std::to_string(kShortStringMax) + Sjis(" バイトを超えるため再生できません（ ");
  std::string tooLongEnd = Sjis("）");
};
const Texts& Text() {
  static const Texts texts;
  return texts;
}

}  // namespace

AutoConvert::AutoConvert(AppState& st, ConvertPorts ports)
    : st_(st), ports_(ports), self_(std::make_shared<AutoConvert*>(this)) {}

AutoConvert::~AutoConvert() { *self_ = nullptr; }

void AutoConvert::Notice(const std::string& cp932Text) { ports_.main.ShowDisplayText(cp932Text, 1); }

bool AutoConvert::FitsTheQueue(const std::string& path) {
  if (path.size() <= kShortStringMax) return true;
  Notice(Text().tooLong);
  ports_.messages.ShowMessage(Text().tooLongMessage + path + Text().tooLongEnd);
  return false;
}

void AutoConvert::PlayChosenFile(const std::string& path) {
  switch (SongFileKindOf(path)) {
    case SongFileKind::NotTarget:
      Notice(Text().notTarget);
      return;
    case SongFileKind::Midi:
      if (FitsTheQueue(path)) ports_.single.PlayAlone(path);
      return;
    case SongFileKind::Foreign:
      ChooseConverter(path);
      return;
  }
}

void AutoConvert::ChooseConverter(const std::string& path) {
  // Copied: the dialog is modal and settings may change while it is open.
  const std::string templ = ConverterTemplate(st_.settings, path);
  st_.DirectoryChoice.clear();
  ports_.target.ChooseTargetDirectory();
  if (st_.DirectoryChoice.empty()) return;
  RunConverter(templ, path, OutputDirectory(st_.settings, st_.DirectoryChoice));
}

void AutoConvert::RunConverter(const std::string& templ, const std::string& source, const std::string& outputDir) {
  std::optional<ConverterCommand> command = BuildConverterCommand(templ, source, outputDir, st_.ProgramDir);
  if (!command || !ports_.files.IsExecutable(command->converter)) {
    Notice(Text().noConverter);
    return;
  }
  const std::string output = ConverterOutputFile(source, outputDir);
  if (!FitsTheQueue(output)) return;
  if (ports_.files.Exists(output)) {
    Notice(Text().outputExists);
    return;
  }
  Notice(Text().autoConvert);
  bool started = ports_.runner.Start(command->words, [self = self_, output](ProgramEnd end) {
    if (*self) (*self)->ConverterEnded(output, end);
  });
  if (!started) Notice(Text().failed);
}

// Old converters often end with odd codes, so a written file plays whatever the status.
// Without one, a converter that failed says so; one that ended well leaves the report
// of the missing file to single play.
void AutoConvert::ConverterEnded(const std::string& output, ProgramEnd end) {
  if (!ports_.files.Exists(output) && !end.Succeeded()) {
    Notice(Text().failed);
    return;
  }
  ports_.single.PlayAlone(output);
}

}  // namespace lyran
