// One LYRAN95 per user: the first copy listens on a per-user local socket; a later copy
// hands it the song it was given to play, if any, asks it to raise and activate its main
// window, then ends. A socket left behind by a copy that crashed is taken over. UI thread.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace lyran {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // name: the socket's name or full path; DefaultName() unless a test chooses another.
  explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // The per-user socket: in XDG_RUNTIME_DIR when there is one, else in the temporary
  // directory, named with the user id.
  static QString DefaultName();

  // True when this is the first copy: it now listens (or, should listening fail, runs
  // alone all the same). False when another copy runs; that copy has been asked to show
  // itself (and to play songToPlay, an absolute UTF-8 path, when not empty), and this
  // one should end (it waits at most a second and a half).
  bool BecomeFirstCopy(const QString& songToPlay = QString());

 signals:
  // A later copy asked this one to raise and activate its main window.
  void activationRequested();
  // A later copy was started with this song (absolute, UTF-8) to play.
  void playRequested(const QString& path);

 private:
  bool AskRunningCopy(const QString& songToPlay);
  bool Listen();
  void Answer();
  void ReadRequests(QLocalSocket* socket);
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace lyran
