// What every part of the setup dialog offers the dialog shell: the pages of its
// notebook, the mode panel below it, and the groups that sit on a page. The shell calls
// them in the filling order and when the list font changes. UI thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

namespace lyran {

// FillSetupDialog's steps, in their order. A section copies the settings of the steps
// it holds into its controls and ignores the others.
enum class FillStep {
  PlayMode = 1,       // the mode radio buttons
  AdjustBars,         // AdjustHScrollBar, AdjustVScrollBar and their panels
  DirectoryEdits,     // EasyDirEdit, EditorEdit, List0DirEdit, List1DirEdit
  ResetAndPlace,      // ResetRadioGroup, FixdRadioGroup
  OrderAndCycle,      // the order and cycle speed buttons, put down without their handlers
  CheckBoxes,         // the six check boxes of the general page
  CustomiseGroups,    // DesignRadioGroup, StartRadioGroup, EnvRadioGroup
  IntroLength,        // IntroPanel and IntroScrollBar of the play list check group
  AutoClose,          // CloseCheckBox, CloseScrollBar, ClosePanel
  TimeBandButtons,    // SelectTimeBandButton for each band
  TimeBandCaptions,   // ShowTimeBandCaptions
};
inline constexpr FillStep kFillSteps[] = {
    FillStep::PlayMode,        FillStep::AdjustBars,  FillStep::DirectoryEdits,  FillStep::ResetAndPlace,
    FillStep::OrderAndCycle,   FillStep::CheckBoxes,  FillStep::CustomiseGroups, FillStep::IntroLength,
    FillStep::AutoClose,       FillStep::TimeBandButtons, FillStep::TimeBandCaptions,
};

class SetupSection {
 public:
  virtual ~SetupSection() = default;
  virtual void Fill(FillStep step) = 0;
  // The list font of the program, for the section's list and edit controls.
  virtual void ApplyListFont(const QFont&) {}
  // The page becomes the notebook's current page (the list pages load their list here).
  virtual void PageShown() {}
};

// A page of the notebook: its tab caption and its widget.
class SetupPage : public QWidget, public SetupSection {
 public:
  using QWidget::QWidget;
  virtual QString Caption() const = 0;
};

}  // namespace lyran
