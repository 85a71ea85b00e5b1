// The setup dialog's mode panel, below the notebook on every page: the six play mode
// radio buttons, the order and cycle speed buttons and CLOSE. The main window's mode
// letter and order picture switch it through SelectPlayMode and PutOrderDown. UI
// thread only.
#pragma once

#include <QWidget>
#include <array>

#include "ui/setup_context.h"
#include "ui/setup_section.h"

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lyran {

class SpeedButtonGroup;

class SetupModePanel : public QWidget, public SetupSection {
  Q_OBJECT
 public:
  SetupModePanel(SetupContext& ctx, QWidget* window);

  void Fill(FillStep step) override;

  // Checks the radio button of mode 0..5, which runs its click handler as a user's
  // choice does.
  void SelectPlayMode(int mode);
  // Puts the order button of 0..2 down without its click handler.
  void PutOrderDown(int order);
  // Where the single play button stands: between the cycle buttons and CLOSE.
  QHBoxLayout* SingleButtonPlace() const { return singlePlace_; }

  // List0RadioButtonClick ... EasyRadioButtonClick for mode 0..5.
  void ModeRadioButtonClick(int mode);
  void RndSpeedButtonClick(int order);   // Rnd0 ... Rnd2
  void CycSpeedButtonClick(int cycle);   // Cyc0, Cyc1
  void CloseBitBtnClick();

  QRadioButton* List0RadioButton;
  QRadioButton* List1RadioButton;
  QRadioButton* List2RadioButton;
  QRadioButton* ProgRadioButton;
  QRadioButton* ArtsRadioButton;
  QRadioButton* EasyRadioButton;
  QToolButton* Rnd0SpeedButton;
  QToolButton* Rnd1SpeedButton;
  QToolButton* Rnd2SpeedButton;
  QToolButton* Cyc0SpeedButton;
  QToolButton* Cyc1SpeedButton;
  QPushButton* CloseBitBtn;

 signals:
  // A new mode was chosen while another held: the main window's stop button is pressed.
  void stopRequested();

 private:
  QRadioButton* ModeButton(int mode) const;

  SetupContext& ctx_;
  QWidget* window_;
  QButtonGroup* modes_;
  SpeedButtonGroup* orders_;
  SpeedButtonGroup* cycles_;
  QHBoxLayout* singlePlace_;
};

}  // namespace lyran
