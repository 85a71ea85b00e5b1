// A radio group: a captioned frame holding radio buttons in columns, filled top to
// bottom and then left to right, with one item index (-1 for none). Choosing an item,
// by the user or in code, reports the new index once. UI thread only.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace lyran {

class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

  int ItemIndex() const;
  // Selects item index; an index outside the items selects none.
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int Count() const;

 signals:
  // A different item became selected.
  void itemChosen(int index);

 private:
  QButtonGroup* buttons_;
};

}  // namespace lyran
