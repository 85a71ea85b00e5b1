// Qt's own texts in the program's language: the buttons of message boxes and the file
// dialog's labels, column heads and buttons, from Qt's Japanese translation where the
// system has it (Debian's qt6-translations-l10n). UI thread, once the application
// object exists.
#pragma once

class QCoreApplication;

namespace lyran {

// Installs Qt's Japanese translation into the application; false, and Qt's texts stay
// in English, where it is not installed.
bool InstallQtJapanese(QCoreApplication& app);

}  // namespace lyran
