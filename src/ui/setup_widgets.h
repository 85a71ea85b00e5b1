// Small makers shared by the setup dialog's pages: named controls of each kind, a
// sunken number panel, a speed button with a caption. UI thread only.
#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;
class QWidget;

namespace lyran {

class HintSet;

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint, HintSet& hints);
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, HintSet& hints);
QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QString& caption, const char* hint,
                             HintSet& hints);
// A scroll bar over low..high with Windows' steps.
QScrollBar* MakeScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation, int low, int high,
                          int smallStep, int largeStep, const char* hint, HintSet& hints);
// The small sunken panel that shows a bar's number.
QLabel* MakeNumberPanel(QWidget* parent, const char* name);
QLabel* MakeLabel(QWidget* parent, const char* caption, const char* hint, HintSet& hints);
QLineEdit* MakeEdit(QWidget* parent, const char* name);

}  // namespace lyran
