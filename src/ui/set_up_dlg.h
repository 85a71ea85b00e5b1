// TSetUpDlg, the setup dialog "ＬＹＲＡＮ９５の設定": a fixed-size modeless window holding
// the notebook LyranSet, one page object per tab, and the mode panel below it. The shell
// fills the pages in the filling order, applies the list font and the hint setting to
// all of them, and passes on what its pages tell the other windows. Its single play
// button, on the mode panel, asks for a file to play alone or to convert. UI thread only.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "ui/hint_set.h"
#include "ui/setup_context.h"

class QPushButton;
class QTabWidget;

namespace lyran {

class CustomisePage;
class GeneralPage;
class ListPage;
class PlayListCheckGroup;
class SetupModePanel;
class SetupPage;
class SetupSection;
class LoudnessMeters;
class MidiOutputChoice;
class SoundSource;
class SoundSourcePage;

class TSetUpDlg : public QDialog {
  Q_OBJECT
 public:
  TSetUpDlg(AppState& st, VolumeDevice& volume, MainView& main, DirectoryChooser& directories,
            OpenDialog& openDialog, QWidget* parent = nullptr);
  ~TSetUpDlg() override;

  // Runs once, when the dialog is created last of the windows: hints by USEHNT2, the
  // list font.
  void FormCreate();
  // The main window's setup button: fills the dialog, shows it and brings it to the front.
  void SetUpBitBtnClick();

  void FillSetupDialog();
  void ShowTimeBandCaptions();
  void SelectTimeBandButton(int band, int list);
  void ApplyListFont();
  // Hints of the notebook and the mode panel; the about panel keeps its own.
  void SetHintsShown(bool shown);
  // The file dialog of single play; a chosen file whose name has a Shift-JIS form goes
  // out through singleFileChosen.
  void SingleBitBtnClick();

  // Adds a page to the notebook after those added before it. The pages stand in the
  // order 各種の設定, リスト０編集, リスト１編集, カスタマイズ, then any further page.
  void AddPage(SetupPage* page);
  // The sound source page "音源", after the others; the program adds it for its synth and,
  // when given, the choice of a MIDI port in its place.
  void AddSoundSourcePage(SoundSource& source, MidiOutputChoice* outputs = nullptr);
  // The meters of the list pages' volume measurement (音量測定).
  void UseLoudnessMeters(LoudnessMeters& meters);
  // A list file may be written from outside while the dialog is closed: the list page
  // it opens on next reads its list again, so that no older copy of it is written back.
  void ReloadListPageWhenShown() { reloadListPage_ = true; }

  QTabWidget* LyranSet;
  GeneralPage* General;
  ListPage* List0Page;
  ListPage* List1Page;
  CustomisePage* Customise;
  PlayListCheckGroup* PlayListCheck;
  SetupModePanel* ModePanel;
  QPushButton* SingleBitBtn;   // on ModePanel
  SoundSourcePage* SoundPage = nullptr;

 signals:
  // POSCTRL is 1 and the fixed place changed: the main window and the volume window go
  // to their fixed places.
  void fixedPlaceChanged();
  void stayOnTopChanged(bool onTop);
  // Volume control was switched off: the volume window closes.
  void volumeWindowCloseRequested();
  // USEHNT1 for the main window; USEHNT2 for the other windows.
  void mainHintsShown(bool shown);
  void otherHintsShown(bool shown);
  // The list font changed: every other window's lists take ListFont(settings).
  void listFontChanged();
  // The main window's stop button is pressed.
  void stopRequested();
  // A list page's audition: the path (CP932) plays alone at once.
  void auditionRequested(const std::string& path);
  // A list page's TXT閲覧 or DOC閲覧: the document tool opens the document (CP932).
  void documentRequested(const std::string& path);
  // The path check emptied its result window and found these entries missing.
  void badLinesChecked(const QStringList& lines);
  // The intro monitor starts: the main window's Stop, Play, then its intro timer.
  void introPlayRequested();
  // The single play button's file, its full path in CP932: it plays alone or is converted.
  void singleFileChosen(const std::string& cp932Path);

 private:
  bool reloadListPage_ = false;
  void LyranSetClick(int index);
  void KeepFixedSize();

  HintSet hints_;
  SetupContext ctx_;
  std::vector<SetupSection*> sections_;
};

}  // namespace lyran
