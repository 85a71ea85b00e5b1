/*
 * Converts a command's CP932 words to UTF-8, then starts the first as a detached program with the
 * others as arguments.
 */
#include "platform/process_launcher.h"

#include <QProcess>
#include <QStringList>

#include "core/cp932.h"

namespace lyran {

bool ProcessLauncher::StartDetached(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  QStringList arguments;
  for (std::size_t i = 1; i < words.size(); ++i) arguments << QString::fromStdString(Cp932ToUtf8(words[i]));
  return QProcess::startDetached(QString::fromStdString(Cp932ToUtf8(words[0])), arguments);
}

}  // namespace lyran
