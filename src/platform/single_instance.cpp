#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lyran {

// Where a copy listens: a socket file, or a name in the abstract namespace (no file).
struct SocketPlace {
  sockaddr_un address{};
  socklen_t size = 0;
  const sockaddr* raw() const { return reinterpret_cast<const sockaddr*>(&address); }
};

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kConnect{300};
constexpr milliseconds kWrite{200};
constexpr milliseconds kAnswer{1000};
// A copy that stopped while it held the name's lock delays a later one no longer.
constexpr milliseconds kLock{500};
constexpr int kBacklog = 50;
const QByteArray kActivate = "activate\n";
const QByteArray kDone = "done\n";
// A song travels as "play " + its path's UTF-8 bytes in base64, so that no byte of a
// name can break the line.
const QByteArray kPlay = "play ";
// A list file's path travels the same way; the answer is one of the two lines after it.
const QByteArray kEditing = "editing ";
const QByteArray kEditingYes = "editing yes\n";
const QByteArray kEditingNo = "editing no\n";
// Requests are a few short lines; a peer that sends more is not a copy of this program.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

void Pause(Clock::time_point deadline) { ::poll(nullptr, 0, std::min(10, MsLeft(deadline))); }

// Linux lets go of the descriptor even when close is interrupted: never retried.
void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

// The socket file at path; none when the path does not fit.
std::optional<SocketPlace> FilePlace(const QByteArray& path) {
  SocketPlace place;
  place.address.sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(place.address.sun_path)) return std::nullopt;
  std::memcpy(place.address.sun_path, path.constData(), path.size());
  place.size = sizeof place.address;
  return place;
}

// The second place, for when the file's place cannot be used (someone's file or
// directory holds the name, or its directory takes no socket): the same name in the
// abstract namespace, where no file can stand in the way. Every copy that finds nobody
// at the file looks here too, so the copies agree on it without a word. The name
// fits wherever the file's does; its length is the address's, with no end mark.
SocketPlace AbstractPlace(const QByteArray& path) {
  SocketPlace place;
  place.address.sun_family = AF_UNIX;
  std::memcpy(place.address.sun_path + 1, path.constData(), path.size());
  place.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
  return place;
}

// Anyone on the machine may reach an abstract name, and a socket file in a shared
// temporary directory may be another user's: only this user's copies talk to each other.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// True when fd is ready for events before deadline (or has failed: the next call says).
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, MsLeft(deadline));
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// A connection to this user's copy listening at place, or -1 when none listens there:
// no file, a crashed copy's file, a copy whose queue of connections stays full, or
// another user's socket.
int Connect(const SocketPlace& place, Clock::time_point deadline) {
  const int fd = NewSocket();
  if (fd < 0) return -1;
  for (;;) {
    if (::connect(fd, place.raw(), place.size) == 0 || errno == EISCONN) {
      if (SameUser(fd)) return fd;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EINPROGRESS || errno == EALREADY) {
      int error = 0;
      socklen_t size = sizeof error;
      if (WaitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
          error == 0 && SameUser(fd))
        return fd;
      break;
    }
    if (errno != EAGAIN || MsLeft(deadline) == 0) break;
    Pause(deadline);
  }
  Close(fd);
  return -1;
}

bool SendAll(int fd, const QByteArray& bytes, Clock::time_point deadline) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n >= 0) {
      sent += n;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Held while a copy looks for another and, finding none, takes the name, so that two
// copies started together cannot both listen. -1 when the lock cannot be had in time;
// the copy goes on without it.
int LockName(const QByteArray& socketPath) {
  const QByteArray path = socketPath + ".lock";
  int fd;
  do fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  const auto deadline = Clock::now() + kLock;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || MsLeft(deadline) == 0) break;
    Pause(deadline);
  }
  Close(fd);
  return -1;
}

// The later copy's whole part: its song, the request to show, and a short wait for the
// answer. A copy that hangs may never answer; this one ends all the same.
void AskRunningCopy(int fd, const QString& songToPlay) {
  QByteArray request;
  if (!songToPlay.isEmpty()) request = kPlay + songToPlay.toUtf8().toBase64() + '\n';
  request += kActivate;
  if (SendAll(fd, request, Clock::now() + kWrite)) WaitFor(fd, POLLIN, Clock::now() + kAnswer);
  Close(fd);
}

// The socket's full path for a name.
QByteArray SocketPath(const QString& name) {
  const QString full =
      name.startsWith(QLatin1Char('/')) ? name : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
  return QFile::encodeName(full);
}

// The answer line, read within the deadline; empty when none came.
QByteArray ReadAnswer(int fd, Clock::time_point deadline) {
  QByteArray answer;
  char chunk[256];
  while (!answer.contains('\n') && answer.size() < 1024 && WaitFor(fd, POLLIN, deadline)) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) answer.append(chunk, n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
  }
  return answer.left(answer.indexOf('\n') + 1);
}

}  // namespace

SingleInstance::ListEditing SingleInstance::AskListEditing(const QString& name, const QString& listPath) {
  const QByteArray path = SocketPath(name);
  const std::optional<SocketPlace> file = FilePlace(path);
  if (!file) return ListEditing::NoCopy;
  int fd = Connect(*file, Clock::now() + kConnect);
  if (fd < 0) fd = Connect(AbstractPlace(path), Clock::now() + kConnect);
  if (fd < 0) return ListEditing::NoCopy;
  const QByteArray request = kEditing + listPath.toUtf8().toBase64() + '\n';
  QByteArray answer;
  if (SendAll(fd, request, Clock::now() + kWrite)) answer = ReadAnswer(fd, Clock::now() + kAnswer);
  Close(fd);
  if (answer == kEditingYes) return ListEditing::Editing;
  if (answer == kEditingNo) return ListEditing::NotEditing;
  return ListEditing::NoAnswer;
}

// One later copy's connection and what it has sent of a line so far.
class SingleInstance::Peer : public QObject {
 public:
  Peer(int fd, QObject* parent) : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {}
  ~Peer() override {
    notifier_.setEnabled(false);
    Close(fd_);
  }
  void End() {
    notifier_.setEnabled(false);
    deleteLater();
  }
  const int fd_;
  QSocketNotifier notifier_;
  QByteArray buffer_;
};

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() { StopListening(); }

QString SingleInstance::DefaultName() {
  const QString file = QStringLiteral("lyran95-%1.socket").arg(::getuid());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return QDir(runtime).filePath(file);
  return QDir(QDir::tempPath()).filePath(file);
}

bool SingleInstance::BecomeFirstCopy(const QString& songToPlay) {
  const QByteArray path = SocketPath(name_);
  const std::optional<SocketPlace> file = FilePlace(path);
  if (!file) {
    qWarning("lyran95: %s で待ち受けできません: %s", path.constData(), std::strerror(ENAMETOOLONG));
    return true;
  }
  const SocketPlace abstract = AbstractPlace(path);
  const int lock = LockName(path);
  int peer = Connect(*file, Clock::now() + kConnect);
  if (peer < 0) peer = Connect(abstract, Clock::now() + kConnect);
  if (peer >= 0) {
    Close(lock);
    AskRunningCopy(peer, songToPlay);
    return false;
  }
  if (!ListenAtFile(path, *file)) {
    const int error = errno;
    if (Listen(abstract)) {
      qWarning("lyran95: %s で待ち受けできないため (%s)、代わりに抽象ソケット @%s で待ち受けます", path.constData(),
               std::strerror(error), path.constData());
    } else {
      qWarning("lyran95: %s で待ち受けできません: %s", path.constData(), std::strerror(error));
    }
  }
  Close(lock);
  return true;
}

// Nobody answered at the name while this copy holds the lock: what is left there is a
// crashed or hung copy's socket, and this copy takes its place. The socket is the
// owner's alone before it accepts any connection.
bool SingleInstance::ListenAtFile(const QByteArray& path, const SocketPlace& place) {
  // Anything but a socket at the name is someone's file: it stays, and binding fails.
  struct stat left {};
  if (::lstat(path.constData(), &left) == 0 && S_ISSOCK(left.st_mode) && ::unlink(path.constData()) != 0) return false;
  const int fd = Bound(place);
  if (fd < 0) return false;
  struct stat made {};
  if (::chmod(path.constData(), S_IRWXU) != 0 || ::listen(fd, kBacklog) != 0 || ::lstat(path.constData(), &made) != 0) {
    const int error = errno;
    ::unlink(path.constData());
    Close(fd);
    errno = error;
    return false;
  }
  path_ = path;
  device_ = made.st_dev;
  inode_ = made.st_ino;
  StartAccepting(fd);
  return true;
}

// The abstract name goes with the socket: nothing to take over, nothing to remove.
bool SingleInstance::Listen(const SocketPlace& place) {
  const int fd = Bound(place);
  if (fd < 0) return false;
  if (::listen(fd, kBacklog) != 0) {
    const int error = errno;
    Close(fd);
    errno = error;
    return false;
  }
  StartAccepting(fd);
  return true;
}

int SingleInstance::Bound(const SocketPlace& place) {
  const int fd = NewSocket();
  if (fd < 0) return -1;
  if (::bind(fd, place.raw(), place.size) != 0) {
    const int error = errno;
    Close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

void SingleInstance::StartAccepting(int fd) {
  listenFd_ = fd;
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::Accept);
}

void SingleInstance::StopListening() {
  if (listenFd_ < 0) return;
  notifier_->setEnabled(false);
  Close(listenFd_);
  listenFd_ = -1;
  struct stat now {};
  if (!path_.isEmpty() && ::lstat(path_.constData(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_)
    ::unlink(path_.constData());
}

void SingleInstance::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0 && !SameUser(fd)) {
      Close(fd);
      continue;
    }
    if (fd >= 0) {
      auto* peer = new Peer(fd, this);
      connect(&peer->notifier_, &QSocketNotifier::activated, this, [this, peer] { Read(peer); });
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // Out of descriptors: try again in a moment rather than spin on a socket that
      // stays readable.
      notifier_->setEnabled(false);
      QTimer::singleShot(100, this, [this] {
        if (listenFd_ >= 0) notifier_->setEnabled(true);
      });
    }
    return;
  }
}

// Whole lines only; what is left of a line waits for the rest.
void SingleInstance::Read(Peer* peer) {
  bool ended = false;
  char chunk[4096];
  while (peer->buffer_.size() <= kMaxRequestBytes) {
    const ssize_t n = ::recv(peer->fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      peer->buffer_.append(chunk, n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      ended = true;
      break;
    } else if (errno != EINTR) {
      break;
    }
  }
  // A request's answer may open an event loop of its own: this peer is not read again
  // till its lines are done.
  peer->notifier_.setEnabled(false);
  bool foreign = false;
  qsizetype start = 0;
  for (qsizetype end; !foreign && (end = peer->buffer_.indexOf('\n', start)) >= 0; start = end + 1) {
    foreign = !Handle(peer->buffer_.mid(start, end + 1 - start), peer);
  }
  peer->buffer_.remove(0, start);
  if (ended || foreign || peer->buffer_.size() > kMaxRequestBytes) {
    peer->End();
  } else {
    peer->notifier_.setEnabled(true);
  }
}

// False when the line cannot come from a copy of this program.
bool SingleInstance::Handle(const QByteArray& line, Peer* peer) {
  if (line.size() > kMaxRequestBytes) return false;
  if (line.startsWith(kPlay)) {
    const QString path = QString::fromUtf8(QByteArray::fromBase64(line.mid(kPlay.size()).trimmed()));
    // Played once this peer's handler has returned: the song's start may show a
    // message box, whose event loop would otherwise run inside it.
    if (!path.isEmpty()) {
      QMetaObject::invokeMethod(this, [this, path] { emit playRequested(path); }, Qt::QueuedConnection);
    }
  } else if (line.startsWith(kEditing)) {
    const QString path = QString::fromUtf8(QByteArray::fromBase64(line.mid(kEditing.size()).trimmed()));
    const bool editing = listEditing_ && !path.isEmpty() && listEditing_(path);
    const QByteArray& answer = editing ? kEditingYes : kEditingNo;
    ::send(peer->fd_, answer.constData(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } else if (line == kActivate) {
    emit activationRequested();
    // The later copy waits for this answer at most a moment; one that has gone is no fault.
    ::send(peer->fd_, kDone.constData(), kDone.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  return true;
}

}  // namespace lyran
