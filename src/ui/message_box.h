// The program's message boxes: one OK button, titled "LYRAN95", long paths wrapped to the
// screen. ShowErrorBox is the application's error box for unexpected errors. UI thread.
#pragma once

#include <QWidget>
#include <string>

#include "player/ports.h"

namespace lyran {

void ShowInfoBox(QWidget* parent, const QString& text);
void ShowErrorBox(QWidget* parent, const QString& text);

class QtMessagePort : public MessagePort {
 public:
  explicit QtMessagePort(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& cp932Text) override;

 private:
  QWidget* parent_;
};

}  // namespace lyran
