// The customise page's group " Play List Check ": the choice of list 0 or list 1, the
// path check that lists the entries whose file is missing, and the intro monitor that
// plays the opening seconds of every song of the chosen list in title order. The path
// check's result window and the player are reached through signals. UI thread only.
#pragma once

#include <QGroupBox>
#include <QStringList>

#include "ui/setup_context.h"
#include "ui/setup_section.h"
#include "ui/wait_progress.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace lyran {

class SetupModePanel;

class PlayListCheckGroup : public QGroupBox, public SetupSection {
  Q_OBJECT
 public:
  PlayListCheckGroup(SetupContext& ctx, SetupModePanel& modePanel, QWidget* window);

  // Step 8 of the filling: the intro length on the bar and the panel.
  void Fill(FillStep step) override;

  void CheckBitBtnClick();
  void IntroScrollBarChange();
  void IntroBitBtnClick();

  QRadioButton* Play0RadioButton;
  QRadioButton* Play1RadioButton;
  QPushButton* CheckBitBtn;
  QScrollBar* IntroScrollBar;
  QLabel* IntroPanel;
  QPushButton* IntroBitBtn;

 signals:
  // The path check emptied the result window and found these entries missing (UTF-8
  // texts; none when all are there). Any found: the window shows them.
  void badLinesChecked(const QStringList& lines);
  // The intro monitor's start: the main window's Stop, then Play, then its intro timer.
  void introPlayRequested();

 private:
  // 0 or 1, -1 when neither list is chosen.
  int ChosenList() const;
  void ConnectControls();

  SetupContext& ctx_;
  SetupModePanel& modePanel_;
  QWidget* window_;
  WaitProgress progress_;
};

}  // namespace lyran
