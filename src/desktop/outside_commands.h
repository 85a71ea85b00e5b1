// Commands from outside the program (the desktop's player controls, a song handed over
// by a second start) arrive between events, and so also while one of the program's
// handlers waits in a loop of its own: a modal dialog or message box waiting for the
// user, the wait for the synth. Run there, a command would run a handler inside
// itself: a second dialog, a run cancelled under the one that is being started. Such a
// command is dropped, or kept and run once the program is free again, as its kind
// asks; of the commands kept meanwhile only the latest runs, and it runs before any
// that comes after it. UI thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace lyran {

class OutsideCommands : public QObject {
  Q_OBJECT
 public:
  explicit OutsideCommands(QObject* parent = nullptr);

  // A handler waits for the user or for the devices, or a modal dialog is open.
  static bool ProgramBusy();

  // Runs action now when the program is free; else drops it.
  void RunOrDrop(const std::function<void()>& action);
  // Runs action now when the program is free; else keeps it in place of any kept
  // before, and runs it once the program is free.
  void RunOrKeep(std::function<void()> action);

 private:
  void RunKept();

  std::function<void()> kept_;
  // Looks again while something is kept; idle otherwise.
  QTimer retry_;
};

}  // namespace lyran
