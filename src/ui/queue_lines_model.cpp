/*
 * Show swaps the lines and their form together inside a model reset, and data builds a row's text
 * from both.
 */
#include "ui/queue_lines_model.h"

#include "ui/qt_text.h"

namespace lyran {

void QueueLinesModel::Show(const StringList& lines, QueueLineForm form) {
  beginResetModel();
  lines_ = lines;
  form_ = form;
  endResetModel();
}

int QueueLinesModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is itself a row, and rows of a list have no children.
  if (parent.isValid()) return 0;
  return lines_.Count();
}

QVariant QueueLinesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  return ToQt(QueueDisplayLine(form_, row, lines_[row]));
}

}  // namespace lyran
