#include "platform/spawn_runner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/cp932.h"

extern char** environ;

namespace lyran {

// What the waiting threads share with the runner. `running` holds programs that have
// ended or not but are not yet reaped, so a pid in it never names another process.
struct SpawnRunner::Shared {
  std::mutex mutex;
  bool alive = true;
  Poster post;
  std::set<pid_t> running;
};

namespace {

// Spawn attributes and file actions, released whatever happens.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A session of its own (a group where setsid is not offered), so that the program's end
// reaches the converter's children too and the terminal's job control never stops it;
// no blocked or ignored signals inherited from this program.
void PrepareSpawn(SpawnSetup& setup) {
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
#ifdef POSIX_SPAWN_SETSID
  short own = POSIX_SPAWN_SETSID;
#else
  short own = POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setpgroup(&setup.attr, 0);
#endif
  posix_spawnattr_setflags(&setup.attr, static_cast<short>(own | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
#endif
}

ProgramEnd EndOf(int status) {
  ProgramEnd end;
  if (WIFSIGNALED(status)) {
    end.signalled = true;
    end.code = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    end.code = WEXITSTATUS(status);
  }
  return end;
}

}  // namespace

SpawnRunner::SpawnRunner(Poster post) : shared_(std::make_shared<Shared>()) { shared_->post = std::move(post); }

SpawnRunner::~SpawnRunner() {
  std::lock_guard lock(shared_->mutex);
  shared_->alive = false;
  shared_->post = nullptr;
  for (pid_t pid : shared_->running) ::kill(-pid, SIGKILL);
}

bool SpawnRunner::Start(const std::vector<std::string>& words, EndHandler onEnd) {
  if (words.empty() || words[0].empty()) return false;
  std::vector<std::string> utf8;
  for (const std::string& word : words) utf8.push_back(Cp932ToUtf8(word));
  std::vector<char*> argv;
  for (std::string& word : utf8) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  PrepareSpawn(setup);
  pid_t pid = 0;
  // The lock keeps the destructor from missing a program that has just started.
  std::lock_guard lock(shared_->mutex);
  // A bare name is looked for along PATH; a name with "/" is run as it is. Never a shell,
  // not even for a file that is no program.
  if (::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ) != 0) return false;
  shared_->running.insert(pid);

  std::thread([shared = shared_, pid, onEnd = std::move(onEnd)]() mutable {
    siginfo_t info{};
    // Waits without reaping, so the pid stays this program's while it is in `running`.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    Poster post;
    {
      std::lock_guard lock(shared->mutex);
      shared->running.erase(pid);
      pid_t got;
      do got = ::waitpid(pid, &status, 0);
      while (got < 0 && errno == EINTR);
      if (got != pid) status = -1;   // reaped by someone else: the end is unknown
      if (shared->alive) post = shared->post;
    }
    if (!post) return;
    ProgramEnd end = status == -1 ? ProgramEnd{false, -1} : EndOf(status);
    post([shared, end, onEnd = std::move(onEnd)] {
      bool alive;
      {
        std::lock_guard lock(shared->mutex);
        alive = shared->alive;
      }
      if (alive) onEnd(end);
    });
  }).detach();
  return true;
}

}  // namespace lyran
