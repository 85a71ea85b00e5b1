// A private JACK server for the tests of the MIDI port (jackd with its dummy driver, no
// sound card, no real-time rights needed) and a recording MIDI client on it: every
// message that reaches its input port, with its frame and its time on the server's clock.
// The server has a name of its own, so that tests running side by side never share one,
// and ends with the test's process. JACK keeps a machine-wide table of eight server names
// that only a clean end (or a later server of the same name) frees: a server killed here
// is started once more under its name and ended cleanly, so that no run fills the table.
// Header-only; the recorder's process callback runs on JACK's thread, the rest on the
// test's thread.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <mutex>
#include <string>
#include <vector>

namespace lyran::test {

struct RecordedMidi {
  jack_nframes_t frame;
  jack_time_t micros;  // the frame on JACK's clock in microseconds, as the cycle maps it
  std::string bytes;
};

class JackServer {
 public:
  static constexpr int kRate = 48000;

  ~JackServer() { Stop(); }

  static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty(); }
  const QString& Name() const { return name_; }

  // True once the server answers; else Error() says why.
  bool Start() {
    name_ = QStringLiteral("lyran-test-%1-%2").arg(::getpid()).arg(++count_);
    ClearRecorded();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(QProcess::nullDevice());
    if (!Launch(process_)) return Fail("jackd does not start");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      if (OpenRecorder()) return true;
      if (process_.state() != QProcess::Running) return Fail("jackd ended at once");
      QTest::qWait(100);
    }
    return Fail("jackd did not answer");
  }

  // As a crash ends it.
  void Kill() {
    CloseRecorder();
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
    killed_ = true;
  }
  void Stop() {
    CloseRecorder();
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(5000)) {
        process_.kill();
        killed_ = true;
      }
      process_.waitForFinished(2000);
    }
    if (killed_) Reclaim();
    killed_ = false;
    for (const QString& left : QDir(QStringLiteral("/dev/shm")).entryList({"jack_sem.*_" + name_ + "_*"}, QDir::Files)) {
      QFile::remove("/dev/shm/" + left);
    }
  }
  const QString& Error() const { return error_; }

  // The recorder's input, as the program names it.
  static QString RecorderPort() { return QStringLiteral("jack:recorder:midi_in"); }

  std::vector<RecordedMidi> Recorded() {
    std::lock_guard lock(mutex_);
    return recorded_;
  }
  void ClearRecorded() {
    std::lock_guard lock(mutex_);
    recorded_.clear();
  }
  // The server's frame time now.
  jack_nframes_t FrameTime() const { return client_ ? jack_frame_time(client_) : 0; }

 private:
  bool Launch(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // On a loaded machine (ctest runs others beside it) the recorder and the program are
    // late at times, with no real-time rights: each cycle waits for every client (sync
    // mode), so that none reads a cycle before the program has written it, and a client
    // is let go only after 5 s, not half a second.
    process.start(QStringLiteral("jackd"), {"--no-realtime", "-S", "-t", "5000", "-n", name_, "-d", "dummy", "-r",
                                            QString::number(kRate), "-p", "256"});
    return process.waitForStarted(5000);
  }

  // A server of the killed one's name takes over its entry in JACK's table, and gives it
  // back as it ends; the semaphores the clients left go in Stop.
  void Reclaim() {
    QProcess again;
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.setStandardOutputFile(QProcess::nullDevice());
    if (Launch(again)) {
      QTest::qWait(1000);
      again.terminate();
      if (!again.waitForFinished(5000)) again.kill();
      again.waitForFinished(2000);
    }
  }

  bool Fail(const QString& why) {
    error_ = why;
    return false;
  }

  bool OpenRecorder() {
    // Each try before the server answers would say so on stderr.
    jack_set_error_function([](const char*) {});
    jack_status_t status{};
    const std::string server = name_.toStdString();
    client_ = jack_client_open("recorder", jack_options_t(JackNoStartServer | JackServerName | JackUseExactName), &status,
                               server.c_str());
    if (!client_) return false;
    port_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackServer::Process, this);
    return port_ && jack_activate(client_) == 0;
  }
  void CloseRecorder() {
    if (!client_) return;
    jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
  }

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackServer*>(arg);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    const jack_nframes_t start = jack_last_frame_time(self->client_);
    const uint32_t count = jack_midi_get_event_count(buffer);
    std::lock_guard lock(self->mutex_);
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      const jack_nframes_t frame = start + event.time;
      self->recorded_.push_back({frame, jack_frames_to_time(self->client_, frame),
                                 std::string(reinterpret_cast<char*>(event.buffer), event.size)});
    }
    return 0;
  }

  inline static int count_ = 0;
  QString name_, error_;
  QProcess process_;
  bool killed_ = false;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::mutex mutex_;
  std::vector<RecordedMidi> recorded_;
};

// Every note-on answered by its note-off, or by All Notes Off or All Sound Off on its
// channel, up to the end of `events`; empty when so, else the notes still on.
inline std::string NotesLeftOn(const std::vector<RecordedMidi>& events) {
  bool on[16][128] = {};
  for (const RecordedMidi& e : events) {
    if (e.bytes.size() < 3) continue;
    const int status = uint8_t(e.bytes[0]), ch = status & 0x0F, a = uint8_t(e.bytes[1]), b = uint8_t(e.bytes[2]);
    if ((status & 0xF0) == 0x90) on[ch][a] = b != 0;
    if ((status & 0xF0) == 0x80) on[ch][a] = false;
    if ((status & 0xF0) == 0xB0 && (a == 120 || a == 123)) std::fill(std::begin(on[ch]), std::end(on[ch]), false);
  }
  std::string left;
  for (int ch = 0; ch < 16; ++ch)
    for (int key = 0; key < 128; ++key)
      if (on[ch][key]) left += " ch" + std::to_string(ch + 1) + " key " + std::to_string(key);
  return left;
}

}  // namespace lyran::test
