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
// A song travels as "play " + its path's UTF-8 bytes in base64, so that no byte of a
// name can break the line.
const QByteArray kPlay = "play ";
// Requests are a few short lines; a peer that sends more is not a copy of this program.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultName() {
  const QString file = QStringLiteral("lyran95-%1.socket").arg(::getuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return QDir(runtime).filePath(file);
  return QDir(QDir::tempPath()).filePath(file);
}

bool SingleInstance::BecomeFirstCopy(const QString& songToPlay) {
  if (AskRunningCopy(songToPlay)) return false;
  if (Listen()) return true;
  // A copy that started at the same moment may have won the name.
  if (AskRunningCopy(songToPlay)) return false;
  // Nobody answers on the name: what is left there is a dead copy's socket.
  QLocalServer::removeServer(name_);
  if (!server_->listen(name_)) {
    qWarning("lyran95: %s で待ち受けできません: %s", qPrintable(name_), qPrintable(server_->errorString()));
  }
  return true;
}

bool SingleInstance::AskRunningCopy(const QString& songToPlay) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kConnectMs)) return false;
  if (!songToPlay.isEmpty()) socket.write(kPlay + songToPlay.toUtf8().toBase64() + '\n');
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
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequests(socket); });
  }
}

// Whole lines only; what is left of a line waits in the socket for the rest.
void SingleInstance::ReadRequests(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    const QByteArray line = socket->readLine(kMaxRequestBytes);
    if (line.startsWith(kPlay)) {
      const QString path = QString::fromUtf8(QByteArray::fromBase64(line.mid(kPlay.size()).trimmed()));
      // Played once this socket's handler has returned: the song's start may show a
      // message box, whose event loop could otherwise delete the socket under it.
      if (!path.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, path] { emit playRequested(path); }, Qt::QueuedConnection);
      }
    } else if (line == kActivate) {
      emit activationRequested();
      socket->write(kDone);
      socket->flush();
    }
  }
  if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
}

}  // namespace lyran
