// Qt's own diagnostics that are no fault of the program and say nothing to its user are
// kept off stderr; every other message goes on as before. UI thread, once, at start.
#pragma once

#include <QString>

namespace lyran {

// A screen reader asks for a tree's rows by number over the accessibility bus. When the
// user has closed a folder before the question arrives, the row is gone: Qt answers that
// there is none, which is right, and also prints a warning meant for its own developers.
bool IsStaleAccessibilityQuestion(const QString& message);

// Installs the filter in front of the message handler that is there.
void QuietenStaleAccessibilityQuestions();

}  // namespace lyran
