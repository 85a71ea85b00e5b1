// TSelDirDlg, the modal directory chooser: a combo of the file system's roots and a lazily
// loaded tree of directories. AppState::DirectoryChoice is its only channel in and out.
// UI thread.
#pragma once

#include <QDialog>
#include <QString>

#include "core/app_state.h"
#include "player/ports.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QTimer;
class QTreeView;

namespace lyran {

class RootSubtreeFilter;

class TSelDirDlg : public QDialog, public DirectoryChooser {
  Q_OBJECT
 public:
  explicit TSelDirDlg(AppState& st, QWidget* parent = nullptr);

  // DirectoryChooser: runs the dialog; the result is in DirectoryChoice.
  void ChooseDirectory() override;

  // The directory the tree stands on (absolute, on-disk form).
  QString CurrentDirectory() const { return currentDir_; }

  // Handlers, connected through the guard.
  void FormActivate();
  void SelDriveComboBoxChange();
  void OkBitBtnClick();
  void CansBitBtnClick();

  // The controls, each named as the window names it (also its objectName).
  QComboBox* SelDriveComboBox;
  QTreeView* SelDirectoryListBox;
  QLabel* DirPanel;
  QPushButton* OkBitBtn;
  QPushButton* CansBitBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TreeCurrentChanged();
  void RefreshRoots();
  QStringList Roots() const;
  void SetRoot(const QString& root);
  bool SetDirectory(const QString& dir);
  void ShowCurrentDirectory();
  void KeepCurrentInView();

  AppState& st_;
  QFileSystemModel* model_;
  RootSubtreeFilter* filter_;
  QTimer* scrollLater_;
  QString root_;
  QString currentDir_;
};

}  // namespace lyran
