#include "ui/sel_dir_dlg.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>

#include "core/cp932.h"
#include "core/file_system.h"
#include "ui/error_guard.h"
#include "ui/message_box.h"

namespace lyran {

// Shows one root and what lies below it: on the levels above the root only the root's
// own ancestors pass, so the tree's single top item is the root itself.
class RootSubtreeFilter : public QSortFilterProxyModel {
 public:
  RootSubtreeFilter(QFileSystemModel* model, QObject* parent) : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(model);
  }
  void SetRoot(const QString& root) {
    root_ = root;
    invalidateFilter();
  }

 protected:
  // Names only: the size, kind and date columns are neither shown nor read out.
  bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }
  bool filterAcceptsRow(int row, const QModelIndex& sourceParent) const override {
    QString path = model_->filePath(model_->index(row, 0, sourceParent));
    return Within(path, root_) || Within(root_, path);
  }

 private:
  static bool Within(const QString& path, const QString& dir) {
    if (path == dir || dir == QLatin1String("/")) return true;
    return path.startsWith(dir + QLatin1Char('/'));
  }
  QFileSystemModel* model_;
  QString root_ = QStringLiteral("/");
};

namespace {

bool IsInside(const QString& path, const QString& root) {
  return path == root || root == QLatin1String("/") || path.startsWith(root + QLatin1Char('/'));
}

// A disk, a stick, a disc or a network share; not a memory file system or a bind of the
// system's own.
bool IsRealVolume(const QStorageInfo& volume) {
  static const QList<QByteArray> network{"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"};
  if (!volume.isValid() || !volume.isReady()) return false;
  return volume.device().startsWith("/dev/") || network.contains(volume.fileSystemType());
}

// "/", the home directory and the mounted volumes where removable media and extra disks
// appear.
QStringList FileSystemRoots() {
  QStringList roots{QStringLiteral("/")};
  QString home = QDir::cleanPath(QDir::homePath());
  if (home != QLatin1String("/") && QFileInfo(home).isDir()) roots << home;
  QStringList bases{QStringLiteral("/media/"), QStringLiteral("/mnt/")};
  QString user = qEnvironmentVariable("USER");
  if (!user.isEmpty()) bases << QStringLiteral("/run/media/") + user + QLatin1Char('/');
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!IsRealVolume(volume)) continue;
    QString root = QDir::cleanPath(volume.rootPath());
    for (const QString& base : bases)
      if (root.startsWith(base) && !roots.contains(root)) roots << root;
  }
  return roots;
}

// The root of the list that holds the path: the deepest one.
QString RootHolding(const QStringList& roots, const QString& path) {
  QString best = QStringLiteral("/");
  for (const QString& root : roots)
    if (IsInside(path, root) && root.size() > best.size()) best = root;
  return best;
}

QString ParentOf(const QString& dir) {
  if (dir == QLatin1String("/")) return QString();
  return QFileInfo(dir).absolutePath();
}

}  // namespace

TSelDirDlg::TSelDirDlg(AppState& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName(QStringLiteral("SelDirDlg"));
  setWindowTitle(QStringLiteral("ディレクトリの選択"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  model_ = new QFileSystemModel(this);
  // Directories only, read in the background as the tree opens them, so a directory of
  // thousands of files neither blocks the dialog nor fills the tree.
  model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
  model_->setReadOnly(true);
  filter_ = new RootSubtreeFilter(model_, this);

  SelDriveComboBox = new QComboBox(this);
  SelDriveComboBox->setObjectName(QStringLiteral("SelDriveComboBox"));
  SelDirectoryListBox = new QTreeView(this);
  SelDirectoryListBox->setObjectName(QStringLiteral("SelDirectoryListBox"));
  SelDirectoryListBox->setModel(filter_);
  SelDirectoryListBox->setHeaderHidden(true);
  SelDirectoryListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  SelDirectoryListBox->setUniformRowHeights(true);
  DirPanel = new QLabel(this);
  DirPanel->setObjectName(QStringLiteral("DirPanel"));
  DirPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  DirPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  DirPanel->setIndent(4);
  DirPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  OkBitBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
  OkBitBtn->setAutoDefault(false);
  CansBitBtn = new QPushButton(QStringLiteral("CANS"), this);
  CansBitBtn->setObjectName(QStringLiteral("CansBitBtn"));
  CansBitBtn->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBitBtn);
  buttons->addWidget(CansBitBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SelDriveComboBox);
  layout->addWidget(SelDirectoryListBox, 1);
  layout->addWidget(DirPanel);
  layout->addLayout(buttons);
  setMinimumSize(261, 252);
  resize(320, 360);

  ConnectGuarded(SelDriveComboBox, &QComboBox::activated, this, &TSelDirDlg::SelDriveComboBoxChange);
  ConnectGuarded(SelDirectoryListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
                 &TSelDirDlg::TreeCurrentChanged);
  // The tree fills and sorts its levels in the background, which moves the current
  // directory's row; bring it back into view once the rows have settled.
  scrollLater_ = new QTimer(this);
  scrollLater_->setSingleShot(true);
  scrollLater_->setInterval(0);
  ConnectGuarded(scrollLater_, &QTimer::timeout, this, &TSelDirDlg::KeepCurrentInView);
  ConnectGuarded(filter_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
    QString dir = QDir::cleanPath(parent.data(QFileSystemModel::FilePathRole).toString());
    if (!parent.isValid() || IsInside(currentDir_, dir)) scrollLater_->start();
  });
  connect(filter_, &QAbstractItemModel::layoutChanged, scrollLater_, qOverload<>(&QTimer::start));
  ConnectGuarded(OkBitBtn, &QPushButton::clicked, this, &TSelDirDlg::OkBitBtnClick);
  ConnectGuarded(CansBitBtn, &QPushButton::clicked, this, &TSelDirDlg::CansBitBtnClick);

  RefreshRoots();
  QString home = QDir::cleanPath(QDir::homePath());
  SetRoot(RootHolding(Roots(), home));
  SetDirectory(home);
}

void TSelDirDlg::ChooseDirectory() { exec(); }

void TSelDirDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ShowCurrentDirectory();
}

void TSelDirDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  Guarded(this, [this] { FormActivate(); });
  scrollLater_->start();
}

// An absolute path moves the controls to it; anything else, or a directory that cannot
// be opened, leaves them where they were.
void TSelDirDlg::FormActivate() {
  RefreshRoots();
  const std::string& choice = st_.DirectoryChoice;
  if (!choice.empty() && choice[0] == '/') {
    QString dir = QDir::cleanPath(QString::fromStdString(FsPath(choice).string()));
    if (QFileInfo(dir).isDir()) {
      QString oldRoot = root_, oldDir = currentDir_;
      SetRoot(RootHolding(Roots(), dir));
      if (!SetDirectory(dir)) {
        SetRoot(oldRoot);
        SetDirectory(oldDir);
      }
    }
  }
  ShowCurrentDirectory();
}

QStringList TSelDirDlg::Roots() const {
  QStringList roots;
  for (int i = 0; i < SelDriveComboBox->count(); ++i) roots << SelDriveComboBox->itemText(i);
  return roots;
}

void TSelDirDlg::SelDriveComboBoxChange() {
  SetRoot(SelDriveComboBox->currentText());
  SelDirectoryListBox->setFocus();
  ShowCurrentDirectory();
}

void TSelDirDlg::TreeCurrentChanged() {
  QModelIndex current = filter_->mapToSource(SelDirectoryListBox->currentIndex());
  if (current.isValid()) currentDir_ = QDir::cleanPath(model_->filePath(current));
  ShowCurrentDirectory();
}

// Volumes come and go while the program runs, so the list is read again at every use.
void TSelDirDlg::RefreshRoots() {
  QStringList roots = FileSystemRoots();
  if (!root_.isEmpty() && !roots.contains(root_)) root_.clear();
  SelDriveComboBox->clear();
  SelDriveComboBox->addItems(roots);
  if (root_.isEmpty()) SetRoot(QStringLiteral("/"));
  SelDriveComboBox->setCurrentIndex(SelDriveComboBox->findText(root_));
}

void TSelDirDlg::SetRoot(const QString& root) {
  root_ = root;
  int item = SelDriveComboBox->findText(root);
  if (item >= 0) SelDriveComboBox->setCurrentIndex(item);
  model_->setRootPath(root);
  filter_->SetRoot(root);
  QString parent = ParentOf(root);
  SelDirectoryListBox->setRootIndex(parent.isEmpty() ? QModelIndex()
                                                     : filter_->mapFromSource(model_->index(parent)));
  currentDir_ = root;
  QModelIndex rootItem = filter_->mapFromSource(model_->index(root));
  SelDirectoryListBox->setCurrentIndex(rootItem);
  SelDirectoryListBox->expand(rootItem);
}

bool TSelDirDlg::SetDirectory(const QString& dir) {
  if (dir.isEmpty() || !IsInside(dir, root_) || !QFileInfo(dir).isDir()) return false;
  QModelIndex item = filter_->mapFromSource(model_->index(dir));
  if (!item.isValid()) return false;
  // Opened, as the directory list showed the current directory's subdirectories.
  SelDirectoryListBox->setCurrentIndex(item);
  SelDirectoryListBox->expand(item);
  currentDir_ = dir;
  KeepCurrentInView();
  return true;
}

void TSelDirDlg::KeepCurrentInView() {
  QModelIndex current = SelDirectoryListBox->currentIndex();
  if (current.isValid()) SelDirectoryListBox->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void TSelDirDlg::ShowCurrentDirectory() {
  const QString& text = currentDir_;
  int room = DirPanel->contentsRect().width() - 4;
  DirPanel->setText(room > 20 ? DirPanel->fontMetrics().elidedText(text, Qt::ElideLeft, room) : text);
}

// The result has no trailing "/" except the root "/" itself; callers add one.
void TSelDirDlg::OkBitBtnClick() {
  std::optional<std::string> name = Cp932Name(std::filesystem::path(currentDir_.toStdString()));
  if (!name) {
    ShowInfoBox(this, QStringLiteral("このディレクトリの名前にはシフトJISで表せない文字が含まれているため、選択できません。\n%1")
                          .arg(currentDir_));
    return;
  }
  if (name->size() > kShortStringMax) {
    ShowInfoBox(this, QStringLiteral("このディレクトリのパスは255バイトを超えるため、選択できません。\n%1").arg(currentDir_));
    return;
  }
  st_.DirectoryChoice = *name;
  accept();
}

void TSelDirDlg::CansBitBtnClick() {
  st_.DirectoryChoice.clear();
  reject();
}

}  // namespace lyran
