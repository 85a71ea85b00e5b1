// The rows of the play list window: a list model over the play queue's lines as they
// were when the window was given them, each row's text made only when the view asks for
// it (a run of 100 000 songs costs no more than the rows on screen). UI thread only.
#pragma once

#include <QAbstractListModel>
#include "core/string_list.h"
#include "player/queue_display.h"

namespace lyran {

class QueueLinesModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Shows these lines in `form`; the model keeps a copy of the list, which shares its
  // lines with the queue.
  void Show(const StringList& lines, QueueLineForm form);
  void Clear() { Show(StringList(), QueueLineForm::Path); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  StringList lines_;
  QueueLineForm form_ = QueueLineForm::Path;
};

}  // namespace lyran
