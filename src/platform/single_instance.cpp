#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace lyran {
namespace {

constexpr int kConnectMs = 300;
constexpr int kWriteMs = 200;
constexpr int kAnswerMs = 1000;
const QByteArray kActivate = "activate\n";
const QByteArray kDone = "done\n";

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultName() {
  const QString file = QStringLiteral("lyran95-%1.socket").arg(::getuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return QDir(runtime).filePath(file);
  return QDir(QDir::tempPath()).filePath(file);
}

bool SingleInstance::BecomeFirstCopy() {
  if (AskRunningCopy()) return false;
  if (Listen()) return true;
  // A copy that started at the same moment may have won the name.
  if (AskRunningCopy()) return false;
  // Nobody answers on the name: what is left there is a dead copy's socket.
  QLocalServer::removeServer(name_);
  if (!server_->listen(name_)) {
    qWarning("lyran95: %s で待ち受けできません: %s", qPrintable(name_), qPrintable(server_->errorString()));
  }
  return true;
}

bool SingleInstance::AskRunningCopy() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(kActivate);
  // A copy that hangs may never answer; this one ends all the same.
  if (socket.waitForBytesWritten(kWriteMs)) socket.waitForReadyRead(kAnswerMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Answer);
  return server_->listen(name_);
}

void SingleInstance::Answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->readAll().contains(kActivate)) return;
      emit activationRequested();
      socket->write(kDone);
      socket->flush();
    });
  }
}

}  // namespace lyran
