// One LYRAN95 per user: the first copy listens on a per-user local socket; a later copy
// hands it the song it was given to play, if any, asks it to raise and activate its main
// window, then ends. A socket left behind by a copy that crashed is taken over; where
// the socket's file cannot be made, the copies meet at the same name in the abstract
// namespace instead. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <sys/types.h>

class QSocketNotifier;

namespace lyran {

struct SocketPlace;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // name: the socket's name (in the temporary directory) or full path; DefaultName()
  // unless a test chooses another.
  explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // The per-user socket: in XDG_RUNTIME_DIR when there is one, else in the temporary
  // directory, named with the user id.
  static QString DefaultName();

  // True when this is the first copy: it now listens (or, should listening fail, runs
  // alone all the same). False when another copy runs; that copy has been asked to show
  // itself (and to play songToPlay, an absolute UTF-8 path, when not empty), and this
  // one should end (it waits at most a second and a half, and half a second more should
  // a copy stop in the middle of its own start).
  bool BecomeFirstCopy(const QString& songToPlay = QString());

  // What the copy listening at name says of a list file (an absolute UTF-8 path): that
  // it has the file open for editing, or not; NoCopy when none listens, NoAnswer when
  // one listens but does not say within a second. Asks without becoming a copy; any
  // thread.
  enum class ListEditing { NoCopy, Editing, NotEditing, NoAnswer };
  static ListEditing AskListEditing(const QString& name, const QString& listPath);
  // How this copy answers that question; without it, it answers "not editing".
  void SetListEditingQuestion(std::function<bool(const QString& listPath)> question) {
    listEditing_ = std::move(question);
  }

 signals:
  // A later copy asked this one to raise and activate its main window.
  void activationRequested();
  // A later copy was started with this song (absolute, UTF-8) to play.
  void playRequested(const QString& path);

 private:
  class Peer;
  bool ListenAtFile(const QByteArray& path, const SocketPlace& place);
  bool Listen(const SocketPlace& place);
  static int Bound(const SocketPlace& place);
  void StartAccepting(int fd);
  void StopListening();
  void Accept();
  void Read(Peer* peer);
  bool Handle(const QByteArray& line, Peer* peer);
  QString name_;
  std::function<bool(const QString&)> listEditing_;
  // The socket file this copy listens at; empty when it listens at the abstract name.
  QByteArray path_;
  int listenFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  // The socket file this copy made, removed at its end unless another copy took its place.
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace lyran
