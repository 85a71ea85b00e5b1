/*
 * Drops one known Qt warning and hands every other message to the handler installed before, or to
 * stderr when there was none.
 */
#include "ui/qt_message_filter.h"

#include <QtGlobal>
#include <cstdio>

namespace lyran {
namespace {

QtMessageHandler previousHandler = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && IsStaleAccessibilityQuestion(message)) return;
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

bool IsStaleAccessibilityQuestion(const QString& message) {
  return message.startsWith(QLatin1String("QAccessibleTree::indexFromLogical: invalid index"));
}

// Run once: a second call would store Filter as its own previousHandler, and forwarding would
// recurse without end.
void QuietenStaleAccessibilityQuestions() { previousHandler = qInstallMessageHandler(Filter); }

}  // namespace lyran
