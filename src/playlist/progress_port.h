// ProgressPort: what a long list operation shows while it runs: the wait cursor from
// Begin to End and, while files are read, how many of how many are done. The operation
// runs to its end inside the click; it offers no cancel. ui/ implements it (the wait
// cursor and a progress dialog), tests fake it. UI thread only.
#pragma once

namespace lyran {

class ProgressPort {
 public:
  virtual ~ProgressPort() = default;
  // The wait cursor goes up.
  virtual void Begin() = 0;
  // `done` of `total` files read; called after every file, so a dialog should redraw
  // only now and then. The first call may come before any file is done (done 0).
  virtual void Show(int done, int total) = 0;
  // The normal cursor and no dialog again; called also when the operation fails.
  virtual void End() = 0;
};

}  // namespace lyran
