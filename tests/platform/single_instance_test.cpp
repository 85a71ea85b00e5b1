#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "support/temp_dir.h"

namespace lyran {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A first copy that answers from a thread of its own, as a running program does while
// a later copy waits for it. The copy is made, asked and ended on that thread, and it
// hands its answers over under a mutex of ours: what a thread sanitizer sees, where
// Qt's own queue (not built with it) hides its locks.
class RunningCopy {
 public:
  // editing: how the copy answers whether it edits a list file; none answers "no".
  explicit RunningCopy(const QString& name, std::function<bool(const QString&)> editing = {})
      : thread_(name, *this, std::move(editing)) {
    thread_.start();
    while (!Answered()) std::this_thread::sleep_for(1ms);
  }
  ~RunningCopy() {
    thread_.quit();
    thread_.wait();
    std::lock_guard lock(mutex_);  // after the copy's end on its thread
  }
  bool first() {
    std::lock_guard lock(mutex_);
    return first_;
  }
  // What later copies asked for, once count requests have come or two seconds passed.
  QStringList Requests(int count) {
    for (int i = 0; i < 200 && Count() < count; ++i) std::this_thread::sleep_for(10ms);
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  class Thread : public QThread {
   public:
    Thread(QString name, RunningCopy& copy, std::function<bool(const QString&)> editing)
        : name_(std::move(name)), copy_(copy), editing_(std::move(editing)) {}
    void run() override {
      {
        SingleInstance instance(name_);
        if (editing_) instance.SetListEditingQuestion(editing_);
        QObject::connect(&instance, &SingleInstance::activationRequested, &instance,
                         [this] { copy_.Note("activate"); });
        QObject::connect(&instance, &SingleInstance::playRequested, &instance,
                         [this](const QString& path) { copy_.Note("play " + path); });
        copy_.Answer(instance.BecomeFirstCopy());
        exec();
      }
      std::lock_guard lock(copy_.mutex_);
    }

   private:
    const QString name_;
    RunningCopy& copy_;
    const std::function<bool(const QString&)> editing_;
  };

  void Answer(bool first) {
    std::lock_guard lock(mutex_);
    first_ = first;
    answered_ = true;
  }
  bool Answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }
  void Note(const QString& request) {
    std::lock_guard lock(mutex_);
    requests_ << request;
  }
  int Count() {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  std::mutex mutex_;
  bool first_ = false;
  bool answered_ = false;
  QStringList requests_;
  Thread thread_;
};

sockaddr_un Address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A socket bound at path; listening, it stands for a copy that hangs, else for the file a
// crashed copy left behind.
int Bound(const fs::path& path, bool listening) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(path);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  if (listening) {
    EXPECT_EQ(::listen(fd, 5), 0);
  }
  return fd;
}

int Connected(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(path);
  EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

void Send(int fd, const std::string& bytes) {
  EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// What the peer sends till a whole line, its close, or a second's silence.
std::string Received(int fd) {
  std::string got;
  char chunk[256];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 1000) > 0) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    got.append(chunk, n);
    if (got.back() == '\n') break;
  }
  return got;
}

bool SocketsAreCloseOnExec() {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (target.rfind("socket:", 0) != 0) continue;
    if (!(::fcntl(std::stoi(entry.path().filename().string()), F_GETFD) & FD_CLOEXEC)) return false;
  }
  return true;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  QString Name() const { return QString::fromStdString(socket_.string()); }

  int argc_ = 1;
  char arg0_[5] = "test";
  char* argv_[2] = {arg0_, nullptr};
  QCoreApplication app_{argc_, argv_};
  test::TempDir dir_;
  fs::path socket_ = dir_.path() / "lyran95.socket";
};

TEST_F(SingleInstanceTest, LaterCopyHandsItsSongToTheFirstAndEnds) {
  {
    RunningCopy first(Name());
    ASSERT_TRUE(first.first());
    struct stat made {};
    ASSERT_EQ(::lstat(socket_.c_str(), &made), 0);
    EXPECT_TRUE(S_ISSOCK(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, 0700u);

    const QString song = QStringLiteral("/曲の棚/one\nline \x01 $x.mid");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(SingleInstance(Name()).BecomeFirstCopy(song));
    EXPECT_LT(clock.elapsed(), 500) << "the first copy answers at once";
    EXPECT_EQ(first.Requests(2), QStringList({"activate", "play " + song}));
    EXPECT_TRUE(SocketsAreCloseOnExec());
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket_))) << "the first copy takes its socket away at its end";
  EXPECT_TRUE(RunningCopy(Name()).first());
}

// The command line asks whether the running copy edits a list, and becomes no copy: with
// none running nobody listens afterwards; a running copy answers for its own lists and
// is not asked to show itself; one that does not answer counts as no answer.
TEST_F(SingleInstanceTest, ALaterStartAsksWhetherAListIsEditedWithoutBecomingACopy) {
  using Editing = SingleInstance::ListEditing;
  const QString list = QStringLiteral("/リスト/LYRAN.DT0");
  EXPECT_EQ(SingleInstance::AskListEditing(Name(), list), Editing::NoCopy);
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket_)));
  {
    RunningCopy first(Name(), [list](const QString& path) { return path == list; });
    ASSERT_TRUE(first.first());
    EXPECT_EQ(SingleInstance::AskListEditing(Name(), list), Editing::Editing);
    EXPECT_EQ(SingleInstance::AskListEditing(Name(), QStringLiteral("/other/LYRAN.DT0")), Editing::NotEditing);
    EXPECT_EQ(first.Requests(1), QStringList());
  }
  {
    RunningCopy first(Name());
    EXPECT_EQ(SingleInstance::AskListEditing(Name(), list), Editing::NotEditing);
  }
  const int hung = Bound(socket_, true);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(SingleInstance::AskListEditing(Name(), list), Editing::NoAnswer);
  EXPECT_LT(clock.elapsed(), 2500);
  ::close(hung);
}

TEST_F(SingleInstanceTest, CrashedCopysSocketIsTakenOver) {
  ::close(Bound(socket_, false));
  ASSERT_TRUE(fs::exists(fs::symlink_status(socket_)));
  RunningCopy first(Name());
  ASSERT_TRUE(first.first());
  EXPECT_FALSE(SingleInstance(Name()).BecomeFirstCopy());
  EXPECT_EQ(first.Requests(1), QStringList({"activate"}));
}

// A copy that no longer reads (stopped, or hung in a long task) is still the first: the
// later one gives up waiting for its answer and ends.
TEST_F(SingleInstanceTest, HungFirstCopyHoldsTheLaterOneOnlyBriefly) {
  const int hung = Bound(socket_, true);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(SingleInstance(Name()).BecomeFirstCopy(QStringLiteral("/a.mid")));
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_LT(clock.elapsed(), 1600);
  ::close(hung);
}

TEST_F(SingleInstanceTest, PathLongerThanASocketAddressRunsAlone) {
  const fs::path deep = dir_.path() / std::string(120, 'd');
  fs::create_directories(deep);
  const fs::path name = deep / "lyran95.socket";
  EXPECT_TRUE(SingleInstance(QString::fromStdString(name.string())).BecomeFirstCopy());
  EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
}

// What the program says on stderr while a test runs, from any thread.
class Warnings {
 public:
  Warnings() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    previous_ = qInstallMessageHandler(&Warnings::Note);
  }
  ~Warnings() { qInstallMessageHandler(previous_); }
  QStringList Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  static void Note(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(mutex_);
    lines_ << text;
  }
  static inline std::mutex mutex_;
  static inline QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

// Someone's file or directory holds the socket's name: it stays as it is, and the copies
// meet at a second place instead, which the first copy names once.
TEST_F(SingleInstanceTest, NameTakenByAFileOrADirectoryStillHoldsOneCopy) {
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      {"a file", [this](const fs::path&) { dir_.write("lyran95.socket", "notes"); }},
      {"a directory", [](const fs::path& at) { fs::create_directory(at); }},
  };
  for (const auto& [what, take] : cases) {
    SCOPED_TRACE(what);
    take(socket_);
    const auto before = fs::symlink_status(socket_).type();
    {
      Warnings warnings;
      RunningCopy first(Name());
      ASSERT_TRUE(first.first());
      const QStringList said = warnings.Lines();
      ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
      EXPECT_TRUE(said[0].contains(Name()) && said[0].contains(QStringLiteral("抽象ソケット"))) << said[0].toStdString();

      EXPECT_FALSE(SingleInstance(Name()).BecomeFirstCopy(QStringLiteral("/b.mid")));
      EXPECT_FALSE(SingleInstance(Name()).BecomeFirstCopy());
      EXPECT_EQ(first.Requests(3), QStringList({"activate", "play /b.mid", "activate"}));
      EXPECT_EQ(warnings.Lines().size(), 1) << "the later copies found the first without a word";
    }
    EXPECT_EQ(fs::symlink_status(socket_).type(), before);
    if (fs::is_regular_file(socket_)) {
      EXPECT_EQ(dir_.read("lyran95.socket"), "notes");
    }
    // The second place goes with the copy that held it.
    EXPECT_TRUE(RunningCopy(Name()).first());
    fs::remove_all(socket_);
  }
}

// Requests may come in pieces; lines the program does not know are passed over; a peer
// that sends a line longer than any request is cut off.
TEST_F(SingleInstanceTest, RequestsAreWholeLinesAndForeignPeersAreCutOff) {
  RunningCopy first(Name());
  ASSERT_TRUE(first.first());
  const int peer = Connected(socket_);
  Send(peer, "hello\npl");
  std::this_thread::sleep_for(50ms);
  Send(peer, "ay " + QByteArray("/x.mid").toBase64().toStdString() + "\nactiv");
  std::this_thread::sleep_for(50ms);
  Send(peer, "ate\n");
  EXPECT_EQ(Received(peer), "done\n");
  EXPECT_EQ(first.Requests(2), QStringList({"play /x.mid", "activate"}));
  ::close(peer);

  const int flood = Connected(socket_);
  std::string garbage(70 * 1024, 'a');
  EXPECT_EQ(::send(flood, garbage.data(), garbage.size(), MSG_NOSIGNAL | MSG_DONTWAIT),
            static_cast<ssize_t>(garbage.size()));
  EXPECT_EQ(Received(flood), "") << "the first copy closes the connection";
  pollfd p{flood, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 1) << "closed, not merely silent";
  ::close(flood);
}

TEST_F(SingleInstanceTest, CopiesStartedTogetherOverACrashedCopysSocketListenOnce) {
  for (int round = 0; round < 20; ++round) {
    ::close(Bound(socket_, false));
    std::unique_ptr<RunningCopy> a, b;
    std::thread ta([&] { a = std::make_unique<RunningCopy>(Name()); });
    std::thread tb([&] { b = std::make_unique<RunningCopy>(Name()); });
    ta.join();
    tb.join();
    ASSERT_NE(a->first(), b->first()) << "round " << round;
    EXPECT_EQ((a->first() ? *a : *b).Requests(1), QStringList({"activate"}));
    a.reset();
    b.reset();
    ASSERT_FALSE(fs::exists(fs::symlink_status(socket_)));
  }
}

}  // namespace
}  // namespace lyran
