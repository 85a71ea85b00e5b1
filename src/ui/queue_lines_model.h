// The rows of the play list window: a list model over the play queue's lines as they
// were when the window was given them, each row's text made only when the view asks for
// it (a run of 100 000 songs costs no more than the rows on screen). UI thread only.
#pragma once

#include <QAbstractListModel>
#include <memory>
#include <string>
#include <vector>

#include "player/queue_display.h"

namespace lyran {

class QueueLinesModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Shows these lines (shared with the queue; null shows none) in `form`.
  void Show(std::shared_ptr<const std::vector<std::string>> lines, QueueLineForm form);
  void Clear() { Show(nullptr, QueueLineForm::Path); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::shared_ptr<const std::vector<std::string>> lines_;
  QueueLineForm form_ = QueueLineForm::Path;
};

}  // namespace lyran
