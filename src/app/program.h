// The program from start to end: the single-instance rule, the application's title, the
// program state, the device and the windows in their creation order, the wiring between
// them, and the ways the program ends. Built once by main(); UI thread.
#pragma once

#include <QApplication>
#include <memory>

#include "core/app_state.h"
#include "player/sequencer_device.h"

namespace lyran {

class SingleInstance;
class TerminationSignals;
class TMainForm;

class Program {
 public:
  explicit Program(QApplication& app);
  ~Program();

  // Runs the program; returns its exit code (0 in every case).
  int Run();

 private:
  void CreateWindows();
  void Wire();
  void ExitWhenShownIfAsked();
  void RaiseMainWindow();

  QApplication& app_;
  AppState st_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<TerminationSignals> signals_;
  std::unique_ptr<SequencerDevice> device_;
  std::unique_ptr<TMainForm> mainForm_;
};

}  // namespace lyran
