#include "ui/open_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace lyran {
namespace {

// "Name(patterns)|patterns|..." into Qt's filters, which take their patterns from the
// parentheses: "*.*" becomes "*", every file, with or without a dot. Qt matches the
// patterns in any letter case.
QStringList QtFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString name = parts[i];
    const int open = name.indexOf(QLatin1Char('('));
    if (open >= 0) name.truncate(open);
    filters << QStringLiteral("%1(%2)").arg(name, patterns);
  }
  return filters;
}

}  // namespace

std::optional<QString> OpenDialog::Run(QWidget* parent, const QString& title, const QString& filter,
                                       const QString& startDir) const {
  QFileDialog dialog(parent, title, startDir);
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(QtFilters(filter));
  dialog.selectFile(QString());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

}  // namespace lyran
