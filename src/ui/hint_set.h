// The hints of a group of controls that are shown or hidden together by one setting:
// each control keeps its text here and shows it as its tooltip only while the group's
// hints are on. UI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace lyran {

class HintSet {
 public:
  // Registers control's hint; it shows at once when the set's hints are on.
  void Add(QWidget* control, const QString& hint);
  void SetShown(bool shown);
  bool Shown() const { return shown_; }

 private:
  struct Entry {
    QPointer<QWidget> control;
    QString hint;
  };
  std::vector<Entry> entries_;
  bool shown_ = true;
};

}  // namespace lyran
