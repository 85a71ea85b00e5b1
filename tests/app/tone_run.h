// The end-to-end run of three generated tone songs, shared by the run into a WAV file and
// the run through a real sound server: a program directory with the songs, a list and
// the settings; the real program started on it as a user starts it; and the check of
// what it played. Header-only; the test's own thread.
#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <fstream>
#include <vector>

#include "support/midi_file.h"
#include "support/wav_reader.h"

namespace lyran::test {

// Three two-second songs on a flute, a major and a minor third apart: no song's
// fundamental is another's overtone, so that the sound tells which one plays.
inline constexpr int kToneKeys[3] = {57, 61, 64};
inline constexpr double kToneSeconds = 2.0;

inline double ToneFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

class ToneRun {
 public:
  // The list plays from the auto start (4 s after the start) to its end, with the GM
  // reset signal before every song.
  ToneRun() {
    std::string list;
    for (int i = 0; i < 3; ++i) {
      const QString song = home_.filePath(QStringLiteral("song%1.mid").arg(i + 1));
      Write(song, SimpleSong(kToneKeys[i], 4, 480, 73));
      list += "Song " + std::to_string(i + 1) + "\t" + song.toStdString() + "\t+0\t1\r\n";
    }
    Write(home_.filePath("LYRAN.DT0"), list);
    Write(home_.filePath("LYRAN95.INI"), "PLAYMOD=0\r\nATSTART=1\r\nCYCMODE=0\r\nSENDRST=1\r\nAUTOVOL=1\r\nINTLOCK=1\r\n");
  }

  QString Path(const QString& name) const { return home_.filePath(name); }

  // Starts lyran95 with the test SoundFont, offscreen, with `extra` on top.
  bool Start(const QProcessEnvironment& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LYRAN95_HOME", home_.path());
    env.insert("LYRAN95_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", home_.path());  // its own single-instance socket
    env.insert(extra);
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(captureErrors_ ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    if (captureErrors_) program_.setStandardErrorFile(home_.filePath("stderr.txt"));
    program_.start(qEnvironmentVariable("LYRAN95_BUILD_DIR") + "/lyran95", {});
    return program_.waitForStarted();
  }
  // Before Start: what the program writes on stderr is kept for Errors().
  void CaptureErrors() { captureErrors_ = true; }
  QString Errors() const {
    QFile file(home_.filePath("stderr.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  bool Running() const { return program_.state() == QProcess::Running; }
  QProcess& Process() { return program_; }
  // SIGTERM, as the desktop ends it: true when it ended by itself with code 0.
  bool End() {
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    return program_.waitForFinished(5000) && program_.exitStatus() == QProcess::NormalExit &&
           program_.exitCode() == 0;
  }

 private:
  static void Write(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
  }

  QTemporaryDir home_;
  QProcess program_;
  bool captureErrors_ = false;
};

// The three songs as pitch runs, in list order, each as long as the song and unbroken
// (no 10 ms inside it far below its level, as an output that runs dry leaves), with no
// more than `maxSilence` seconds between them; empty when so, else what is wrong.
inline QString CheckToneRuns(const WavData& data, std::vector<PitchRun>& runs, double maxSilence = 0.15) {
  if (!data.valid) return "no sound was recorded";
  runs = PitchRuns(data, {ToneFrequency(kToneKeys[0]), ToneFrequency(kToneKeys[1]), ToneFrequency(kToneKeys[2])}, 0.003);
  if (runs.size() != 3) {
    QString found;
    for (const PitchRun& r : runs) found += QString(" %1 Hz %2-%3 s;").arg(r.frequency).arg(r.span.begin).arg(r.span.end);
    return QString("%1 pitch runs instead of 3:").arg(runs.size()) + found;
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (std::abs(runs[i].frequency - ToneFrequency(kToneKeys[i])) > 1.0) return QString("song %1 is not in list order").arg(i + 1);
    const double length = runs[i].span.end - runs[i].span.begin;
    if (length < kToneSeconds - 0.2 || length > kToneSeconds + 0.3) return QString("song %1 lasts %2 s").arg(i + 1).arg(length);
    const std::size_t window = std::size_t(data.rate / 100);
    for (std::size_t at = std::size_t((runs[i].span.begin + 0.05) * data.rate);
         at + window < std::size_t((runs[i].span.end - 0.1) * data.rate); at += window) {
      double energy = 0;
      for (std::size_t k = at; k < at + window; ++k) energy += double(data.mono[k]) * data.mono[k];
      if (std::sqrt(energy / double(window)) < runs[i].rms / 4) {
        return QString("song %1 breaks off at %2 s").arg(i + 1).arg(double(at) / data.rate);
      }
    }
    if (i > 0 && runs[i].span.begin - runs[i - 1].span.end > maxSilence) {
      return QString("%1 s of silence before song %2").arg(runs[i].span.begin - runs[i - 1].span.end).arg(i + 1);
    }
  }
  return {};
}

}  // namespace lyran::test
