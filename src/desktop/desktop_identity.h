// The program as the desktop knows it: the desktop entry its windows belong to and its
// icon, the installed theme's when there is one, else the drawing built into the
// program. UI thread, once at start.
#pragma once

class QGuiApplication;

namespace lyran {

void ApplyDesktopIdentity(QGuiApplication& app);

}  // namespace lyran
