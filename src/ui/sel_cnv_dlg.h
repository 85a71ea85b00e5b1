// TSelCnvDlg, the modal choice of where a converted MIDI file goes: the list 0 directory
// ("0"), the list 1 directory ("1"), or another one from the directory chooser, returned
// through AppState::DirectoryChoice, which the caller empties first. It is the target
// chooser of auto convert. UI thread.
#pragma once

#include <QDialog>

#include "convert/convert_ports.h"
#include "player/ports.h"
#include "core/app_state.h"
#include "ui/hint_set.h"

class QLabel;
class QPushButton;

namespace lyran {


class TSelCnvDlg : public QDialog, public TargetDirectoryChooser {
  Q_OBJECT
 public:
  TSelCnvDlg(AppState& st, DirectoryChooser& directories, QWidget* parent = nullptr);

  // TargetDirectoryChooser: the panels show the list directories, then the dialog runs;
  // the answer is in DirectoryChoice.
  void ChooseTargetDirectory() override;

  // Shows LST0DIR and LST1DIR on the two panels; the caller does this before each use.
  // A directory too long for its panel keeps its beginning and its end, the whole of it
  // in the panel's tooltip.
  void ShowListDirectories();
  // Hints by USEHNT2, at creation and whenever the setup dialog changes it.
  void SetHintsShown(bool shown);

  // Handlers, connected through the guard.
  void List0BitBtnClick();
  void List1BitBtnClick();
  void OtherBitBtnClick();
  void CansBitBtnClick();

  // The controls, each named as the window names it (also its objectName).
  QPushButton* List0BitBtn;
  QLabel* Dir0Panel;
  QPushButton* List1BitBtn;
  QLabel* Dir1Panel;
  QPushButton* OtherBitBtn;
  QPushButton* CansBitBtn;

 private:
  QPushButton* AddButton(const char* name, const QString& caption, const QString& hint);
  QLabel* AddPanel(const char* name);
  void ShowDirectory(QLabel* panel, const std::string& cp932Dir);

  AppState& st_;
  DirectoryChooser& directories_;
  HintSet hints_;
};

}  // namespace lyran
