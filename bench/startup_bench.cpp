// Start-up: from exec to the main window shown (its first expose handled, so its first
// paint), for lyran95 and for the least Qt Widgets programs that show one window (Qt's
// "hello world" label, and an empty window), offscreen and under Xvfb, the three run in
// turns. For each: the wall time to the window shown; the whole process's CPU time
// (every thread, user and system) from exec to the window shown, as the process reads
// it on its own line "... shown cpu_ms=N"; and, for information, its CPU time until it
// has ended right after showing (what it does after the first paint, and its teardown).
// The ratios are taken run by run against the hello-world run beside it.
// Usage: startup_bench [repetitions]   (default 30)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "spread.h"

extern char** environ;

namespace {

struct Run {
  double wallMs = -1;
  double cpuMs = -1;      // to the window shown
  double cpuEndMs = -1;   // to the process's end
};

// Starts the program with the environment, waits for the line it prints when shown and
// for its end; wall time to the line, CPU time of the whole process.
Run TimeToShown(const std::string& program, const std::vector<std::string>& env,
                const std::vector<std::string>& args = {}) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Run run;
  if (failed) {
    close(out[0]);
    return run;
  }
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1) {
    if (c == '\n') {
      run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    line += c;
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  const std::string::size_type cpu = line.find("cpu_ms=");
  if (run.wallMs >= 0 && cpu != std::string::npos) {
    run.cpuMs = std::atof(line.c_str() + cpu + 7);
    run.cpuEndMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  } else {
    run.wallMs = -1;
  }
  return run;
}

std::vector<std::string> EnvList(const QProcessEnvironment& env) {
  std::vector<std::string> list;
  for (const QString& entry : env.toStringList()) list.push_back(entry.toStdString());
  return list;
}

// A private X server for the run, on a free display; null when none could start.
QProcess* StartXvfb(QString& display) {
  auto* xvfb = new QProcess;
  xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp")});
  if (!xvfb->waitForStarted(5000)) {
    delete xvfb;
    return nullptr;
  }
  while (!xvfb->canReadLine()) {
    if (!xvfb->waitForReadyRead(10000)) {
      xvfb->kill();
      xvfb->waitForFinished();
      delete xvfb;
      return nullptr;
    }
  }
  display = QStringLiteral(":") + QString::fromLatin1(xvfb->readLine()).trimmed();
  return xvfb;
}

struct Figures {
  std::vector<double> wall, cpu, cpuEnd;
};

// Runs the three in turns, each first as often as last; false when a program did not
// show its window.
bool Measure(const char* platform, const std::string& hello, const std::string& lyran,
             const std::vector<std::string>& env, int repetitions) {
  const std::vector<std::string> empty{"--empty"};
  auto runHello = [&] { return TimeToShown(hello, env); };
  auto runEmpty = [&] { return TimeToShown(hello, env, empty); };
  auto runOurs = [&] { return TimeToShown(lyran, env); };
  for (int i = 0; i < 3; ++i) {   // warm the file cache
    runHello();
    runEmpty();
    runOurs();
  }
  Figures h, b, o;
  for (int i = 0; i < repetitions; ++i) {
    std::vector<std::pair<Figures*, std::function<Run()>>> runs = {{&h, runHello}, {&b, runEmpty}, {&o, runOurs}};
    std::rotate(runs.begin(), runs.begin() + i % 3, runs.end());
    for (auto& [figures, run] : runs) {
      const Run r = run();
      if (r.wallMs < 0) {
        std::fprintf(stderr, "startup_bench: a program did not show its window (%s)\n", platform);
        return false;
      }
      figures->wall.push_back(r.wallMs);
      figures->cpu.push_back(r.cpuMs);
      figures->cpuEnd.push_back(r.cpuEndMs);
    }
  }
  std::printf("%s, %d runs each\n", platform, repetitions);
  bench::PrintSpread("wall to shown: Qt hello-world label", h.wall, "ms");
  bench::PrintSpread("wall to shown: empty Qt window", b.wall, "ms");
  bench::PrintSpread("wall to shown: lyran95", o.wall, "ms");
  bench::PrintSpread("wall ratio to the hello-world (<= 1.30)", bench::Ratios(o.wall, h.wall), "");
  bench::PrintSpread("process CPU to shown: Qt hello-world label", h.cpu, "ms");
  bench::PrintSpread("process CPU to shown: empty Qt window", b.cpu, "ms");
  bench::PrintSpread("process CPU to shown: lyran95", o.cpu, "ms");
  bench::PrintSpread("CPU ratio to the hello-world (<= 1.50)", bench::Ratios(o.cpu, h.cpu), "");
  bench::PrintSpread("process CPU to its end: Qt hello-world label", h.cpuEnd, "ms");
  bench::PrintSpread("process CPU to its end: lyran95", o.cpuEnd, "ms");
  bench::PrintSpread("CPU to the end, ratio to the hello-world", bench::Ratios(o.cpuEnd, h.cpuEnd), "");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
  const QString benchDir = QCoreApplication::applicationDirPath();
  const QString buildDir = qEnvironmentVariable("LYRAN95_BUILD_DIR", benchDir + QStringLiteral("/.."));
  const QString lyran = QDir(buildDir).filePath(QStringLiteral("lyran95"));
  const QString baseline = QDir(benchDir).filePath(QStringLiteral("minimal_window_baseline"));
  if (!QFile::exists(lyran) || !QFile::exists(baseline)) {
    std::fprintf(stderr, "startup_bench: needs %s and %s\n", qPrintable(lyran), qPrintable(baseline));
    return 1;
  }
  // lyran95 starts on an empty program directory of its own, so it runs on its defaults.
  QTemporaryDir home, runtime;
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
  env.insert(QStringLiteral("LYRAN95_HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

  QProcessEnvironment offscreen = env;
  offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (!Measure("offscreen", baseline.toStdString(), lyran.toStdString(), EnvList(offscreen), repetitions)) return 1;

  QString display;
  QProcess* xvfb = StartXvfb(display);
  if (!xvfb) {
    std::fprintf(stderr, "startup_bench: Xvfb could not start; no figures under X\n");
    return 1;
  }
  QProcessEnvironment x = env;
  x.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  x.insert(QStringLiteral("DISPLAY"), display);
  const bool ok = Measure(qPrintable(QStringLiteral("Xvfb ") + display), baseline.toStdString(),
                          lyran.toStdString(), EnvList(x), repetitions);
  xvfb->terminate();
  xvfb->waitForFinished(5000);
  delete xvfb;
  return ok ? 0 : 1;
}
