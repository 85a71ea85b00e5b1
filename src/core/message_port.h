// The message box with one OK button, titled "LYRAN95", as the program's standard C++
// layers see it: the list loaders and the player tell the user through it. ui/
// implements it, tests fake it. UI thread only.
#pragma once

#include <string>

namespace lyran {

class MessagePort {
 public:
  virtual ~MessagePort() = default;
  // Returns when OK is pressed.
  virtual void ShowMessage(const std::string& cp932Text) = 0;
};

}  // namespace lyran
