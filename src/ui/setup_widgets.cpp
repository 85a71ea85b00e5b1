/*
 * Builds the dialog's controls so that each kind gets its object name, hint and fixed traits in
 * the same way. Controls with both a name and a hint pass through Named; the others set what they
 * need themselves. A control belongs to the parent passed in, so callers keep plain pointers and
 * delete nothing.
 */
#include "ui/setup_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "ui/hint_set.h"

namespace lyran {
namespace {

// Returns the control with its own type, so a maker can wrap the new expression and still call the
// methods of a button or bar. A null hint registers nothing.
template <typename W>
W* Named(W* control, const QString& name, const char* hint, HintSet& hints) {
  control->setObjectName(name);
  if (hint) hints.Add(control, QString::fromUtf8(hint));
  return control;
}

}  // namespace

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint, HintSet& hints) {
  return Named(new QCheckBox(QString::fromUtf8(caption), parent), QString::fromLatin1(name), hint, hints);
}

// No button of the dialog is a default button: Enter in an edit must not save.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, HintSet& hints) {
  auto* button = Named(new QPushButton(QString::fromUtf8(caption), parent), QString::fromLatin1(name), hint, hints);
  // Qt turns this on by default for a push button inside a QDialog.
  button->setAutoDefault(false);
  return button;
}

QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QString& caption, const char* hint,
                             HintSet& hints) {
  auto* button = Named(new QToolButton(parent), name, hint, hints);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

QScrollBar* MakeScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation, int low, int high,
                          int smallStep, int largeStep, const char* hint, HintSet& hints) {
  auto* bar = Named(new QScrollBar(orientation, parent), QString::fromLatin1(name), hint, hints);
  // Nothing is connected yet, so moving the value into the range reaches no slot: over 10..20 the
  // bar starts at 10.
  bar->setRange(low, high);
  bar->setSingleStep(smallStep);
  bar->setPageStep(largeStep);
  return bar;
}

QLabel* MakeNumberPanel(QWidget* parent, const char* name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignCenter);
  // Room for four digits, so the panel keeps its width when the number goes from 9 to 1000.
  panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 6);
  panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* caption, const char* hint, HintSet& hints) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  if (hint) hints.Add(label, QString::fromUtf8(hint));
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

}  // namespace lyran
