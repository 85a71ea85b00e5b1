// The real program playing to a JACK MIDI port, as a user with a software synth or a
// sound module behind JACK has it: a private JACK server (dummy driver) started here, a
// recording MIDI client of the test's own on it, the program on its own X server with
// LYRAN95_MIDI_OUT naming the recorder. What the recorder takes must be the clean file's
// events byte for byte, each within 2 ms of its time on JACK's clock, after the reset
// signal and with one Master Volume message per level set; no note may be left on after
// a pause, the next song, a stop, a play list choice, the run's end or SIGTERM, and a
// song resumed gets its sounds first. A server that goes away leaves the run to the
// embedded synth, with one message. Skipped where jackd or the X tools are missing.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "player/smf_reader.h"
#include "player/smf_timeline.h"
#include "player/volume_control.h"
#include "support/jack_server.h"
#include "support/midi_file.h"
#include "support/wav_reader.h"
#include "support/x_server.h"
#include "support/x_session.h"

namespace {

using lyran::test::Bytes;
using lyran::test::Ev;
using lyran::test::RecordedMidi;

const std::string kGsReset = Bytes({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

bool IsMasterVolume(const std::string& m) { return m.size() == 8 && m.compare(0, 5, Bytes({0xF0, 0x7F, 0x7F, 0x04, 0x01})) == 0; }

// The message for a device value, as the module reads it: 14 bits, low 7 first.
std::string MasterVolume(uint32_t value) {
  const int v = int(value & 0xFFFF) >> 2;
  return Bytes({0xF0, 0x7F, 0x7F, 0x04, 0x01, v & 0x7F, v >> 7, 0xF7});
}

std::string Tempo(uint32_t delta, uint32_t microsPerQuarter) {
  return Ev(delta, {0xFF, 0x51, 0x03, int(microsPerQuarter >> 16) & 0xFF, int(microsPerQuarter >> 8) & 0xFF,
                    int(microsPerQuarter) & 0xFF});
}

// Two tracks: tempo changes in the first; bank, program, controllers, a SysEx, pitch
// bends, channel pressure and notes on two channels in the second.
std::string RichSong() {
  const std::string tempo = Tempo(0, 500000) + Tempo(960, 400000) + Tempo(960, 750000) + lyran::test::EndOfTrack(960);
  std::string events = Ev(0, {0xB1, 0, 8}) + Ev(0, {0xB1, 32, 0}) + Ev(0, {0xC1, 48}) + Ev(0, {0xB1, 7, 100}) +
                       Ev(0, {0xB1, 10, 30}) + Ev(0, {0xB1, 91, 60}) +
                       Ev(0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x00, 0x0F, 0xF7});
  for (int i = 0; i < 12; ++i) {
    events += Ev(i == 0 ? 0 : 60, {0x91, 60 + i, 90}) + Ev(0, {0x99, 36 + (i % 3), 100}) +
              Ev(90, {0xE1, (i * 10) & 0x7F, 0x40 + i}) + Ev(30, {0xD1, 40 + i}) + Ev(60, {0x81, 60 + i, 0}) +
              Ev(0, {0x89, 36 + (i % 3), 0});
  }
  events += Ev(0, {0xE1, 0x00, 0x40}) + lyran::test::EndOfTrack(120);
  return lyran::test::Header(1, 2) + lyran::test::Track(tempo) + lyran::test::Track(events);
}

// A long song with held chords and its own sounds on two channels: something is always on.
std::string HeldSong() {
  std::string events = Ev(0, {0xB0, 0, 0}) + Ev(0, {0xB0, 32, 0}) + Ev(0, {0xC0, 19}) + Ev(0, {0xB0, 7, 90}) +
                       Ev(0, {0xB0, 64, 127}) + Ev(0, {0xC1, 40}) + Ev(0, {0xB1, 11, 70}) + Ev(0, {0xE1, 0, 0x50});
  for (int bar = 0; bar < 40; ++bar) {
    events += Ev(0, {0x90, 48, 80}) + Ev(0, {0x90, 55, 80});
    for (int i = 0; i < 4; ++i) events += Ev(i == 0 ? 0 : 10, {0x91, 72 + i, 90}) + Ev(110, {0x81, 72 + i, 0});
    events += Ev(0, {0x80, 48, 0}) + Ev(0, {0x80, 55, 0});
  }
  return lyran::test::OneTrackSong(events + lyran::test::EndOfTrack());
}

}  // namespace

class JackPortEndToEndTest : public QObject, public lyran::test::XSession {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void songsGoOutAsTheCleanFileHoldsThem();
  void noNoteIsLeftOnAtAnyHalt();
  void aPortThatGoesAwayLeavesTheRunToTheSynth_data();
  void aPortThatGoesAwayLeavesTheRunToTheSynth();

 private:
  void Write(const QString& name, const std::string& bytes) {
    std::ofstream(home_->filePath(name).toStdString(), std::ios::binary) << bytes;
  }
  bool Start(const QString& midiOut);
  QPoint BarButton(int x, int width) const { return bar_.topLeft() + QPoint(1 + x + width / 2, 1 + 40 + 9); }
  void Click(const QPoint& at) {
    Run({"xdotool", "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  }
  bool EndWithSigterm() {
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    return program_.waitForFinished(5000) && program_.exitStatus() == QProcess::NormalExit && program_.exitCode() == 0;
  }
  // Waits until nothing new has come for `quiet` ms (at most `limit` ms).
  void WaitForQuiet(int quiet, int limit);

  lyran::test::XServer xserver_;
  lyran::test::JackServer jack_;
  std::unique_ptr<QTemporaryDir> home_, runtime_;
  QProcess program_;
  QRect bar_;
};

void JackPortEndToEndTest::initTestCase() {
  if (!lyran::test::JackServer::Installed()) QSKIP("needs jackd");
  if (!HasTools({"Xvfb", "xdotool", "xwininfo", "xdpyinfo"})) QSKIP("needs Xvfb, xdotool, xwininfo and xdpyinfo");
  QVERIFY2(xserver_.Start(), qPrintable(xserver_.Error()));
  display_ = xserver_.Display();
}

void JackPortEndToEndTest::init() {
  QVERIFY2(jack_.Start(), qPrintable(jack_.Error()));
  home_ = std::make_unique<QTemporaryDir>();
  runtime_ = std::make_unique<QTemporaryDir>();
  QFile::setPermissions(runtime_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void JackPortEndToEndTest::cleanup() {
  if (program_.state() != QProcess::NotRunning) {
    program_.kill();
    program_.waitForFinished(5000);
  }
  jack_.Stop();
}

void JackPortEndToEndTest::cleanupTestCase() {
  jack_.Stop();
  xserver_.Stop();
}

bool JackPortEndToEndTest::Start(const QString& midiOut) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("LYRAN95_HOME", home_->path());
  env.insert("XDG_RUNTIME_DIR", runtime_->path());
  env.insert("LYRAN95_SOUNDFONT", "/usr/share/sounds/sf2/TimGM6mb.sf2");
  env.insert("LYRAN95_AUDIO_DRIVER", "file");
  env.insert("LYRAN95_AUDIO_FILE", home_->filePath("out.wav"));
  env.insert("JACK_DEFAULT_SERVER", jack_.Name());
  env.insert("LYRAN95_MIDI_OUT", midiOut);
  env.remove("LYRAN95_EXIT_WHEN_SHOWN");
  program_.setProcessEnvironment(env);
  program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  program_.start(qEnvironmentVariable("LYRAN95_BUILD_DIR") + "/lyran95", {});
  if (!program_.waitForStarted()) return false;
  const QString bar = WindowOf(program_);
  if (bar.isEmpty()) return false;
  bar_ = Geometry(bar);
  return true;
}

void JackPortEndToEndTest::WaitForQuiet(int quiet, int limit) {
  QElapsedTimer clock, still;
  clock.start();
  still.start();
  std::size_t count = jack_.Recorded().size();
  while (clock.elapsed() < limit && still.elapsed() < quiet) {
    QTest::qWait(100);
    if (const std::size_t now = jack_.Recorded().size(); now != count) {
      count = now;
      still.restart();
    }
  }
}

// Two songs from the auto start to the list's end, each after its GS reset and its
// written wait, with the volume offsets +2 and -1 around the reference level.
void JackPortEndToEndTest::songsGoOutAsTheCleanFileHoldsThem() {
  const std::string songs[2] = {lyran::test::SimpleSong(64, 6, 240, 73), RichSong()};
  Write("a.mid", songs[0]);
  Write("b.mid", songs[1]);
  Write("LYRAN.DT0", "A\t" + home_->filePath("a.mid").toStdString() + "\t+2\t1\r\nB\t" +
                         home_->filePath("b.mid").toStdString() + "\t-1\t1\r\n");
  Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=1\r\nCYCMODE=0\r\nSENDRST=2\r\nAUTOVOL=1\r\nINTLOCK=1\r\n");
  QVERIFY(Start(lyran::test::JackServer::RecorderPort()));
  // A loaded machine takes its time; a message box beside the bar would tell of the port
  // refused.
  QTRY_VERIFY_WITH_TIMEOUT(!jack_.Recorded().empty() || WindowsNamed(program_, "LYRAN95").size() > 1, 40000);
  QVERIFY2(WindowsNamed(program_, "LYRAN95").size() == 1, "the program could not use the port");
  WaitForQuiet(3000, 40000);
  QVERIFY(EndWithSigterm());
  const std::vector<RecordedMidi> got = jack_.Recorded();
  QVERIFY2(lyran::test::NotesLeftOn(got).empty(), lyran::test::NotesLeftOn(got).c_str());

  // The volume messages, in order: the reference after each reset signal, the song's own
  // level, the reference again at its end.
  const std::string initvol = "BFFFBFFF";
  const int reference = lyran::DecodeVolumeLevel(initvol);
  std::vector<std::string> volumes, expectedVolumes;
  for (int offset : {2, -1}) {
    for (int level : {reference, reference + offset, reference})
      expectedVolumes.push_back(MasterVolume(lyran::VolumeValue(level, initvol)));
  }
  for (const RecordedMidi& e : got)
    if (IsMasterVolume(e.bytes)) volumes.push_back(e.bytes);
  QVERIFY2(volumes == expectedVolumes, qPrintable(QString("%1 volume messages").arg(volumes.size())));

  const lyran::CleanSmf reset = lyran::ReadStandardMidiFile([] {
    std::ifstream in((qEnvironmentVariable("LYRAN95_BUILD_DIR") + "/LYRAN_GS.MID").toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  std::size_t at = 0;
  for (const std::string& song : songs) {
    // The reset signal, then (volume aside) the song's events in the clean file's order.
    while (at < got.size() && got[at].bytes != kGsReset) ++at;
    QVERIFY2(at < got.size(), "no reset signal before the song");
    const jack_time_t resetTime = got[at++].micros;
    std::vector<RecordedMidi> played;
    for (; at < got.size() && played.size() < 1000 && got[at].bytes != kGsReset; ++at) {
      if (!IsMasterVolume(got[at].bytes)) played.push_back(got[at]);
    }
    const std::vector<lyran::TimedMidiEvent> timeline = lyran::SmfTimeline(lyran::ReadStandardMidiFile(song).bytes);
    QVERIFY2(played.size() >= timeline.size(), qPrintable(QString("%1 of %2 events").arg(played.size()).arg(timeline.size())));
    // The module's wait after its reset.
    QVERIFY((played[0].micros - resetTime) / 1e6 >= reset.facts.lastEventSeconds - 0.002);
    double worst = 0;
    for (std::size_t i = 0; i < timeline.size(); ++i) {
      QCOMPARE(QByteArray::fromStdString(played[i].bytes).toHex(' '), QByteArray::fromStdString(timeline[i].bytes).toHex(' '));
      // On JACK's clock as each cycle maps its frames: a dummy driver's frames fall behind
      // the wall clock whenever the loaded machine wakes it late.
      const double error = (double(played[i].micros) - double(played[0].micros)) / 1e6 -
                           (timeline[i].micros - timeline[0].micros) / 1e6;
      worst = std::max(worst, std::abs(error));
    }
    QVERIFY2(worst < 0.002, qPrintable(QString("an event %1 ms off its time").arg(worst * 1000)));
  }
}

// Pause, resume, Next, Stop and Play on the bar's buttons, a play list choice and SIGTERM,
// each while notes are held.
void JackPortEndToEndTest::noNoteIsLeftOnAtAnyHalt() {
  Write("a.mid", HeldSong());
  Write("LYRAN.DT0", "A\t" + home_->filePath("a.mid").toStdString() + "\t+0\t1\r\nB\t" +
                         home_->filePath("a.mid").toStdString() + "\t+0\t1\r\n");
  Write("LYRAN95.INI", "PLAYMOD=0\r\nCYCMODE=0\r\nSENDRST=2\r\nAUTOVOL=0\r\nINTLOCK=0\r\n");
  QVERIFY(Start(lyran::test::JackServer::RecorderPort()));
  const QPoint play = BarButton(98, 75), pause = BarButton(178, 33), stop = BarButton(210, 41), next = BarButton(68, 25);
  auto holdsNotes = [this] {
    const std::vector<RecordedMidi> got = jack_.Recorded();
    return !got.empty() && !lyran::test::NotesLeftOn(got).empty();
  };
  auto allAnswered = [this](const char* after) {
    WaitForQuiet(400, 3000);
    const std::string left = lyran::test::NotesLeftOn(jack_.Recorded());
    if (!left.empty()) QWARN(qPrintable(QString("after %1:").arg(after) + QString::fromStdString(left)));
    return left.empty();
  };

  Click(play);
  QTRY_VERIFY_WITH_TIMEOUT(holdsNotes(), 10000);
  QTest::qWait(700);
  Click(pause);
  QVERIFY(allAnswered("Pause"));
  const std::size_t paused = jack_.Recorded().size();

  // Going on: the song's program, bank and controllers come again before its next note.
  Click(play);
  QTRY_VERIFY_WITH_TIMEOUT(holdsNotes(), 5000);
  std::vector<std::string> resent;
  const std::vector<RecordedMidi> resumed = jack_.Recorded();
  for (std::size_t i = paused; i < resumed.size(); ++i) {
    const std::string& m = resumed[i].bytes;
    if ((uint8_t(m[0]) & 0xF0) == 0x90) break;
    resent.push_back(m);
  }
  for (const std::string& setup : {Bytes({0xB0, 0, 0}), Bytes({0xC0, 19}), Bytes({0xB0, 7, 90}), Bytes({0xC1, 40}),
                                   Bytes({0xB1, 11, 70}), Bytes({0xE1, 0, 0x50})}) {
    QVERIFY2(std::find(resent.begin(), resent.end(), setup) != resent.end(),
             qPrintable("not sent again: " + QByteArray::fromStdString(setup).toHex(' ')));
  }

  QTest::qWait(500);
  Click(next);
  // The notes of the first song are answered before the second song's reset signal.
  auto resets = [this] {
    const std::vector<RecordedMidi> got = jack_.Recorded();
    return std::count_if(got.begin(), got.end(), [](const RecordedMidi& e) { return e.bytes == kGsReset; });
  };
  QTRY_VERIFY_WITH_TIMEOUT(resets() >= 2, 5000);
  if (resets() != 2) {
    for (const RecordedMidi& e : jack_.Recorded())
      if (e.bytes[0] == char(0xF0)) qInfo() << e.frame << QByteArray::fromStdString(e.bytes).toHex(' ');
  }
  QCOMPARE(resets(), 2);
  {
    std::vector<RecordedMidi> got = jack_.Recorded();
    auto second = std::find_if(got.begin() + 1, got.end(), [](const RecordedMidi& e) { return e.bytes == kGsReset; });
    got.erase(second, got.end());
    QVERIFY2(lyran::test::NotesLeftOn(got).empty(), lyran::test::NotesLeftOn(got).c_str());
  }
  QTRY_VERIFY_WITH_TIMEOUT(holdsNotes(), 5000);
  QTest::qWait(500);
  Click(stop);
  QVERIFY(allAnswered("Stop"));

  // A choice in the play list window (opened by a click on the display) while notes are
  // held: they are answered before the chosen song's reset signal.
  Click(play);
  QTRY_VERIFY_WITH_TIMEOUT(holdsNotes(), 10000);
  const auto before = resets();
  Click(bar_.topLeft() + QPoint(1 + 44 + 36 + 8 + 92, 1 + 6 + 6 + 4 + 9));
  QString list;
  QTRY_VERIFY_WITH_TIMEOUT(!(list = [this] {
                               const QString bar = WindowOf(program_);
                               for (const QString& id : VisibleWindows(program_))
                                 if (id != bar) return id;
                               return QString();
                             }()).isEmpty(),
                           5000);
  const QPoint row = Geometry(list).topLeft() + QPoint(4 + 60, 32 + 10);
  Run({"xdotool", "mousemove", QString::number(row.x()), QString::number(row.y()), "click", "--repeat", "2", "--delay",
       "80", "1"});
  QTRY_VERIFY_WITH_TIMEOUT(resets() == before + 1, 5000);
  {
    std::vector<RecordedMidi> got = jack_.Recorded();
    std::size_t seen = 0;
    auto chosen = std::find_if(got.begin(), got.end(), [&](const RecordedMidi& e) {
      return e.bytes == kGsReset && ++seen == std::size_t(before + 1);
    });
    got.erase(chosen, got.end());
    QVERIFY2(lyran::test::NotesLeftOn(got).empty(), ("after the list choice:" + lyran::test::NotesLeftOn(got)).c_str());
  }
  QTRY_VERIFY_WITH_TIMEOUT(holdsNotes(), 10000);
  QTest::qWait(500);
  QVERIFY(EndWithSigterm());
  const std::string left = lyran::test::NotesLeftOn(jack_.Recorded());
  QVERIFY2(left.empty(), ("after SIGTERM:" + left).c_str());
}

void JackPortEndToEndTest::aPortThatGoesAwayLeavesTheRunToTheSynth_data() {
  QTest::addColumn<bool>("serverKilled");
  QTest::newRow("port missing at the start") << false;
  QTest::newRow("JACK server killed mid-song") << true;
}

// Three tone songs; the port is missing from the start, or its server is killed in the
// first song: the run goes on to its end at its time, the later songs heard through the
// synth, and one message names the port.
void JackPortEndToEndTest::aPortThatGoesAwayLeavesTheRunToTheSynth() {
  QFETCH(bool, serverKilled);
  std::string list;
  for (int i = 0; i < 3; ++i) {
    const QString song = QStringLiteral("song%1.mid").arg(i + 1);
    Write(song, lyran::test::SimpleSong(57 + 4 * i, 4, 480, 73));
    list += "Song\t" + home_->filePath(song).toStdString() + "\t+0\t1\r\n";
  }
  Write("LYRAN.DT0", list);
  Write("LYRAN95.INI", "PLAYMOD=0\r\nATSTART=1\r\nCYCMODE=0\r\nSENDRST=1\r\nAUTOVOL=0\r\nINTLOCK=1\r\n");
  QVERIFY(Start(serverKilled ? lyran::test::JackServer::RecorderPort() : QStringLiteral("jack:nobody:midi_in")));
  if (serverKilled) {
    QTRY_VERIFY_WITH_TIMEOUT(!jack_.Recorded().empty(), 20000);
    QTest::qWait(1000);
    jack_.Kill();
  }
  // The songs through the synth: the WAV grows and the run ends.
  const QString wav = home_->filePath("out.wav");
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(wav).size() > 44 + 44100 * 4 * 3, 20000);
  QTest::qWait(3000);
  // The bar and one message box, both titled LYRAN95.
  QCOMPARE(WindowsNamed(program_, "LYRAN95").size(), 2);
  QVERIFY(EndWithSigterm());
  const lyran::test::WavData heard = lyran::test::ReadWav(wav.toStdString());
  QVERIFY(heard.valid);
  QVERIFY2(!lyran::test::LoudSegments(heard, 0.01, 0.2).empty(), "nothing was heard through the synth");
}

QTEST_MAIN(JackPortEndToEndTest)
#include "jack_port_end_to_end_test.moc"
