// Start-up time: from exec to the main window shown (its first expose handled), for
// lyran95 and for minimal Qt Widgets programs that show one window (Qt's "hello world"
// label, and an empty window), all offscreen, run in turns in the same run. Prints the
// medians and lyran95's ratio to each.
// Usage: startup_bench [repetitions]   (default 40)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds from start to the line the program prints when shown; -1 on failure.
double TimeToShown(const QString& program, const QProcessEnvironment& env, const QStringList& args = {}) {
  QProcess p;
  p.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  p.start(program, args);
  while (!p.canReadLine()) {
    if (!p.waitForReadyRead(10000)) return -1;
  }
  const double ms = clock.nsecsElapsed() / 1e6;
  p.waitForFinished(10000);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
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
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("LYRAN95_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
  env.insert(QStringLiteral("LYRAN95_HOME"), home.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

  const QStringList empty{QStringLiteral("--empty")};
  for (int i = 0; i < 3; ++i) {  // warm the file cache
    TimeToShown(baseline, env);
    TimeToShown(baseline, env, empty);
    TimeToShown(lyran, env);
  }
  // In turns, each program first as often as last.
  std::vector<double> hello, blank, ours;
  for (int i = 0; i < repetitions; ++i) {
    std::vector<std::pair<std::vector<double>*, std::function<double()>>> runs = {
        {&hello, [&] { return TimeToShown(baseline, env); }},
        {&blank, [&] { return TimeToShown(baseline, env, empty); }},
        {&ours, [&] { return TimeToShown(lyran, env); }},
    };
    std::rotate(runs.begin(), runs.begin() + i % 3, runs.end());
    for (auto& [times, run] : runs) {
      times->push_back(run());
      if (times->back() < 0) {
        std::fprintf(stderr, "startup_bench: a program did not show its window\n");
        return 1;
      }
    }
  }
  const double h = Median(hello), b = Median(blank), o = Median(ours);
  std::printf("exec to main window shown, offscreen, %d runs each (medians)\n", repetitions);
  std::printf("  Qt hello-world label window  %8.2f ms\n", h);
  std::printf("  empty Qt window              %8.2f ms\n", b);
  std::printf("  lyran95                      %8.2f ms\n", o);
  std::printf("  ratio to the hello-world     %8.2f\n", o / h);
  std::printf("  ratio to the empty window    %8.2f\n", o / b);
  return 0;
}
