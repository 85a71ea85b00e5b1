#include "ui/queue_lines_model.h"

#include "ui/qt_text.h"

namespace lyran {

void QueueLinesModel::Show(std::shared_ptr<const std::vector<std::string>> lines, QueueLineForm form) {
  beginResetModel();
  lines_ = std::move(lines);
  form_ = form;
  endResetModel();
}

int QueueLinesModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !lines_) return 0;
  return static_cast<int>(lines_->size());
}

QVariant QueueLinesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  return ToQt(QueueDisplayLine(form_, row, (*lines_)[static_cast<std::size_t>(row)]));
}

}  // namespace lyran
