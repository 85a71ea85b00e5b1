// One LYRAN95 per user: the first copy listens on a per-user local socket; a later copy
// asks it to raise and activate its main window, then ends. A socket left behind by a
// copy that crashed is taken over. UI thread.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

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
  // itself, and this one should end (it waits at most a second and a half).
  bool BecomeFirstCopy();

 signals:
  // A later copy asked this one to raise and activate its main window.
  void activationRequested();

 private:
  bool AskRunningCopy();
  bool Listen();
  void Answer();
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace lyran
