// Speed buttons in a group: at most one is down. A click (by the user, in code with
// click(), or through accessibility) puts its button down and then reports it; putting
// a button down in code with PutDown() reports nothing. UI thread only.
#pragma once

#include <QObject>
#include <vector>

class QToolButton;

namespace lyran {

class SpeedButtonGroup : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Adds a button; its index is the number of buttons added before it.
  void Add(QToolButton* button);
  // Puts button index down and the others up; an index outside the group puts all up.
  void PutDown(int index);
  // The index of the button that is down, -1 when all are up.
  int Down() const;
  QToolButton* Button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

 signals:
  void clicked(int index);

 private:
  std::vector<QToolButton*> buttons_;
};

}  // namespace lyran
