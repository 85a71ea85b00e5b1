#include "desktop/desktop_identity.h"

#include <QGuiApplication>
#include <QIcon>

// The resource lives in a static library; naming its initialiser keeps the linker from
// dropping it. Q_INIT_RESOURCE must stand outside any namespace.
static void InitDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace lyran {

void ApplyDesktopEntry() { QGuiApplication::setDesktopFileName(QStringLiteral("lyran95")); }

void ApplyDesktopIcon(QGuiApplication& app) {
  InitDesktopResources();
  app.setWindowIcon(QIcon::fromTheme(QStringLiteral("lyran95"), QIcon(QStringLiteral(":/desktop/lyran95.svg"))));
}

}  // namespace lyran
