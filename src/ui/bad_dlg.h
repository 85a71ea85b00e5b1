// TBadDlg, the path check's result window: a sizeable window with one list, BadListBox,
// of the entries whose MIDI file is missing, kept 10 pixels inside every edge. Shown
// without being modal, it stays until the user closes it; its lines stay until the next
// path check. UI thread only.
#pragma once

#include <QStringList>
#include <QWidget>

#include "core/app_state.h"

class QListWidget;

namespace lyran {

class TBadDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TBadDlg(const AppState& st, QWidget* parent = nullptr);

  // The path check's outcome: the list holds the lines; when there are any, the window
  // takes its caption, shows and comes to the front.
  void ShowCheckResult(const QStringList& lines);
  // The list font of the setup dialog.
  void ApplyListFont();

  void FormCreate();
  void FormResize();

  QListWidget* BadListBox;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const AppState& st_;
};

}  // namespace lyran
