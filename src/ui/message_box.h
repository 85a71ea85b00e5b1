// The program's message boxes: one OK button, titled "LYRAN95", long paths wrapped to the
// screen, Japanese lines broken between phrases only. ShowErrorBox is the application's
// error box for unexpected errors. UI thread.
#pragma once

#include <QWidget>
#include <string>

#include "player/ports.h"

namespace lyran {

void ShowInfoBox(QWidget* parent, const QString& text);
void ShowErrorBox(QWidget* parent, const QString& text);
// An information box that waits for no one: it shows and returns, the program goes on
// (a song plays) while it is up, and it goes when its OK is pressed.
void ShowNoticeBox(QWidget* parent, const QString& text);

// The text as a box shows it: break opportunities after the separators of a long path
// and, when wraps is true (a line of it is wider than the box's label), the characters
// of each Japanese word held together by word joiners, so that a line breaks only
// between phrases, after a stop or comma, around brackets and at spaces.
QString MessageBoxText(const QString& text, bool wraps);

class QtMessagePort : public MessagePort {
 public:
  explicit QtMessagePort(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& cp932Text) override;

 private:
  QWidget* parent_;
};

}  // namespace lyran
