// The program as the desktop knows it: the desktop entry its windows belong to (set
// before the first window is made) and its icon, the installed theme's when there is
// one, else the drawing built into the program (the theme's search may come later; the
// windows take the icon when it is set). UI thread, once each.
#pragma once

class QGuiApplication;

namespace lyran {

void ApplyDesktopEntry();
void ApplyDesktopIcon(QGuiApplication& app);

}  // namespace lyran
