// OpenDialog1, the program's file open dialog: a title, the description's filters
// ("ALL File(*.*)|*.*" is every file, "*.MID" any letter case) and an empty file name
// each time it runs. Modal; UI thread only.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace lyran {

class OpenDialog {
 public:
  // Runs the dialog, in startDir when one is given; the chosen file's absolute path, or
  // nullopt when cancelled.
  std::optional<QString> Run(QWidget* parent, const QString& title, const QString& filter,
                             const QString& startDir = QString()) const;
};

}  // namespace lyran
