// The real program playing to a JACK MIDI port, against the same program playing the same
// song through its embedded synth, in one run:
//   timing  each event's error against its ideal time on JACK's clock (median, 99th
//           percentile, worst), over `seconds` of a dense song (eight channels of notes,
//           controllers and pitch bends, about 400 events a second), recorded by a JACK
//           client of the bench's own on a private server (jackd, dummy driver);
//   cpu     the program's CPU time over the same `seconds` of play to the port, and
//           through the synth into a WAV file in real time (TimGM6mb), and their ratio.
// Usage: midi_port_bench [build dir] [seconds]
#include <jack/jack.h>
#include <jack/midiport.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/smf_reader.h"
#include "player/smf_timeline.h"

extern char** environ;

namespace {

constexpr int kRate = 48000;

std::string Vlq(uint32_t v) {
  std::string out(1, char(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
  return out;
}
std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// `seconds` of sixteenth notes on eight channels, each with a controller and a bend.
std::string DenseSong(int seconds) {
  std::string events;
  for (int ch = 0; ch < 8; ++ch) events += Vlq(0) + std::string{char(0xC0 | ch), char(ch * 8)};
  const int steps = seconds * 8;  // 120 ticks a sixteenth at 480 a quarter, 0.125 s
  for (int step = 0; step < steps; ++step) {
    for (int ch = 0; ch < 8; ++ch) {
      const int key = 48 + (step * 5 + ch * 7) % 36;
      events += Vlq(ch == 0 ? 0 : 3) + std::string{char(0x90 | ch), char(key), char(80)};
      events += Vlq(0) + std::string{char(0xB0 | ch), char(11), char((step + ch) % 128)};
      events += Vlq(0) + std::string{char(0xE0 | ch), char(0), char(0x40 + (step % 8))};
    }
    for (int ch = 0; ch < 8; ++ch) {
      const int key = 48 + (step * 5 + ch * 7) % 36;
      events += Vlq(ch == 0 ? 120 - 8 * 3 - 7 * 2 : 2) + std::string{char(0x80 | ch), char(key), char(0)};
    }
  }
  events += Vlq(0) + std::string{char(0xFF), char(0x2F), char(0)};
  return "MThd" + Be32(6) + std::string{0, 0, 0, 1, 1, char(0xE0)} + "MTrk" + Be32(uint32_t(events.size())) + events;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.push_back(*e);
  all.insert(all.end(), env.begin(), env.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void End(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::size_t at = stat.rfind(')') + 2;
  std::vector<std::string> fields;
  for (std::size_t next; (next = stat.find(' ', at)) != std::string::npos; at = next + 1) fields.push_back(stat.substr(at, next - at));
  return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

struct Recorder {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  std::mutex mutex;
  std::vector<std::pair<jack_time_t, std::string>> got;  // on JACK's clock, as each cycle maps its frames

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<Recorder*>(arg);
    void* buffer = jack_port_get_buffer(self->port, frames);
    const jack_nframes_t start = jack_last_frame_time(self->client);
    std::lock_guard lock(self->mutex);
    for (uint32_t i = 0, n = jack_midi_get_event_count(buffer); i < n; ++i) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, i) == 0)
        self->got.emplace_back(jack_frames_to_time(self->client, start + e.time),
                               std::string(reinterpret_cast<char*>(e.buffer), e.size));
    }
    return 0;
  }
};

// The program on `home` with `env`, measured from 6 s after its start (its auto start
// comes after 4 s) for `seconds`.
double ProgramCpu(const std::string& build, const std::string& home, const std::vector<std::string>& env, int seconds) {
  std::vector<std::string> all = {"LYRAN95_HOME=" + home, "XDG_RUNTIME_DIR=" + home, "QT_QPA_PLATFORM=offscreen",
                                  "LYRAN95_SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2"};
  all.insert(all.end(), env.begin(), env.end());
  const pid_t pid = Spawn({build + "/lyran95"}, all);
  std::this_thread::sleep_for(std::chrono::seconds(6));
  const double before = CpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double used = CpuSeconds(pid) - before;
  End(pid);
  return used;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string build = argc > 1 ? argv[1] : "build";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  char pattern[] = "/tmp/lyran-midi-bench-XXXXXX";
  const std::string home = std::string(mkdtemp(pattern)) + "/";
  std::filesystem::permissions(home, std::filesystem::perms::owner_all);
  const std::string song = DenseSong(seconds + 10);
  std::ofstream(home + "dense.mid", std::ios::binary) << song;
  std::ofstream(home + "LYRAN.DT0", std::ios::binary) << "Dense\t" + home + "dense.mid\t+0\t1\r\n";
  std::ofstream(home + "LYRAN95.INI", std::ios::binary) << "PLAYMOD=0\r\nATSTART=1\r\nCYCMODE=1\r\nSENDRST=0\r\nINTLOCK=0\r\n";

  const std::string server = "lyran-bench-" + std::to_string(getpid());
  // Each cycle waits for every client (sync mode), as PipeWire's JACK does: without
  // real-time rights here a late cycle of the asynchronous server would lose events.
  const pid_t jackd = Spawn({"jackd", "--no-realtime", "-S", "-t", "5000", "-n", server, "-d", "dummy", "-r", std::to_string(kRate), "-p", "256"}, {});
  Recorder rec;
  jack_set_error_function([](const char*) {});
  for (int i = 0; i < 100 && !rec.client; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    jack_status_t status;
    rec.client = jack_client_open("bench", jack_options_t(JackNoStartServer | JackServerName), &status, server.c_str());
  }
  if (!rec.client) {
    std::puts("jackd did not start");
    End(jackd);
    return 1;
  }
  rec.port = jack_port_register(rec.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(rec.client, &Recorder::Process, &rec);
  jack_activate(rec.client);

  std::printf("%d s of a dense song to a JACK port and through the synth\n", seconds);
  const double portCpu = ProgramCpu(build, home, {"JACK_DEFAULT_SERVER=" + server, "LYRAN95_MIDI_OUT=jack:bench:in"}, seconds);
  std::vector<std::pair<jack_time_t, std::string>> got;
  {
    std::lock_guard lock(rec.mutex);
    got = rec.got;
  }
  jack_deactivate(rec.client);
  jack_client_close(rec.client);
  End(jackd);

  // The recording against the clean file's timeline, from the song's first event, over the
  // `seconds` measured (the program's end stops the song after them).
  const std::vector<lyran::TimedMidiEvent> timeline = lyran::SmfTimeline(lyran::ReadStandardMidiFile(song).bytes);
  std::vector<double> errors;
  std::size_t matched = 0;
  for (; matched < got.size() && matched < timeline.size() && timeline[matched].micros < seconds * 1000000LL &&
         got[matched].second == timeline[matched].bytes;
       ++matched) {
    const double error = (double(got[matched].first) - double(got[0].first)) / 1e6 -
                         double(timeline[matched].micros - timeline[0].micros) / 1e6;
    errors.push_back(std::abs(error) * 1000);
  }
  std::sort(errors.begin(), errors.end());
  if (errors.empty()) {
    std::puts("nothing was recorded");
    return 1;
  }
  std::printf("timing: %zu events in order (of %zu in the time); error median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", matched,
              std::size_t(std::count_if(timeline.begin(), timeline.end(), [&](const lyran::TimedMidiEvent& e) {
                return e.micros < seconds * 1000000LL;
              })),
              errors[errors.size() / 2], errors[errors.size() * 99 / 100], errors.back());

  const double synthCpu = ProgramCpu(build, home, {"LYRAN95_AUDIO_DRIVER=file", "LYRAN95_AUDIO_FILE=" + home + "out.wav"}, seconds);
  std::printf("cpu: to the JACK port %.3f s, through the synth %.3f s, ratio %.3f\n", portCpu, synthCpu, portCpu / synthCpu);
  std::filesystem::remove_all(home);
  return 0;
}
