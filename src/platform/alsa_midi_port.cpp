// The ALSA sequencer backend of the MIDI port: the client "LYRAN95" with one output port,
// "midi_out", subscribed to the chosen port (and visible to `aconnect -l`, so that it
// can be patched elsewhere too). Each message is scheduled on a queue of the client's
// own, in real time, at its time; the sequencer sends it then. libasound is loaded at the
// first use, so that the program runs where it is missing.
#include <alsa/asoundlib.h>

#include <thread>

#include "platform/alsa_event.h"
#include "platform/dynamic_library.h"
#include "platform/midi_port.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

// The one list of libasound functions used here: AlsaLibrary makes a member of each entry and
// Alsa() binds it under the same name. A function to be called through the table has to be added
// here.
#define LYRAN_ALSA_FUNCTIONS(X)          \
  X(snd_strerror)                        \
  X(snd_lib_error_set_handler)           \
  X(snd_seq_open)                        \
  X(snd_seq_close)                       \
  X(snd_seq_client_id)                   \
  X(snd_seq_set_client_name)             \
  X(snd_seq_create_simple_port)          \
  X(snd_seq_connect_to)                  \
  X(snd_seq_alloc_queue)                 \
  X(snd_seq_free_queue)                  \
  X(snd_seq_control_queue)               \
  X(snd_seq_event_output)                \
  X(snd_seq_drain_output)                \
  X(snd_seq_drop_output)                 \
  X(snd_seq_get_any_port_info)           \
  X(snd_seq_client_info_malloc)          \
  X(snd_seq_client_info_free)            \
  X(snd_seq_client_info_set_client)      \
  X(snd_seq_client_info_get_client)      \
  X(snd_seq_client_info_get_name)        \
  X(snd_seq_query_next_client)           \
  X(snd_seq_port_info_malloc)            \
  X(snd_seq_port_info_free)              \
  X(snd_seq_port_info_set_client)        \
  X(snd_seq_port_info_set_port)          \
  X(snd_seq_port_info_get_port)          \
  X(snd_seq_port_info_get_name)          \
  X(snd_seq_port_info_get_capability)    \
  X(snd_seq_query_next_port)

// decltype takes each pointer's type from the ALSA header without using the function itself, so
// calls are checked against the real signatures and need no link to libasound.
struct AlsaLibrary {
#define LYRAN_ALSA_MEMBER(name) decltype(&::name) name = nullptr;
  LYRAN_ALSA_FUNCTIONS(LYRAN_ALSA_MEMBER)
#undef LYRAN_ALSA_MEMBER
};

void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The static is set up once, even when several threads arrive together. An exception on the way
// leaves it unset, and the next call tries again.
const AlsaLibrary& Alsa() {
  static const AlsaLibrary library = [] {
    DynamicLibrary lib("ALSA", "libasound.so.2");
    AlsaLibrary table;
#define LYRAN_ALSA_BIND(name) lib.Bind(table.name, #name);
    LYRAN_ALSA_FUNCTIONS(LYRAN_ALSA_BIND)
#undef LYRAN_ALSA_BIND
    // libasound writes each failure on stderr; the program says why itself, where it matters.
    table.snd_lib_error_set_handler(&Quiet);
    return table;
  }();
  return library;
}

constexpr char kClientName[] = "LYRAN95";
// The queue sends each message at its time; the clock's thread may wake late on a busy
// desktop.
constexpr std::chrono::microseconds kLead{50000};
// Both bits are required of a destination: it takes events, and it lets others subscribe to write
// to it, as snd_seq_connect_to does.
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

std::string PortError(const std::string& target, const std::string& why) {
  return "ＭＩＤＩポート「alsa:" + target + "」を開けません: " + why;
}

// The sequencer, opened for output; throws DeviceError with the system's reason.
snd_seq_t* OpenSequencer() {
  const AlsaLibrary& alsa = Alsa();
  snd_seq_t* seq = nullptr;
  if (const int err = alsa.snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0); err < 0) {
    throw DeviceError(std::string("ALSA シーケンサを開けません: ") + alsa.snd_strerror(err));
  }
  return seq;
}

// The numbers serve the sequencer calls; the name is made of the client's and the port's names,
// not their numbers, and is what a target is compared with.
struct Address {
  int client, port;
  std::string name;  // "<client>:<port>"
};

// Every writable port of other clients, the system's own aside.
std::vector<Address> WritablePorts(snd_seq_t* seq) {
  const AlsaLibrary& alsa = Alsa();
  std::vector<Address> found;
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  alsa.snd_seq_client_info_malloc(&client);
  alsa.snd_seq_port_info_malloc(&port);
  // Each query moves on to the next higher number, so -1 makes the walk begin with the first
  // client. The port number is set back to -1 for each client for the same reason.
  alsa.snd_seq_client_info_set_client(client, -1);
  const int self = alsa.snd_seq_client_id(seq);
  while (alsa.snd_seq_query_next_client(seq, client) >= 0) {
    const int id = alsa.snd_seq_client_info_get_client(client);
    if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
    alsa.snd_seq_port_info_set_client(port, id);
    alsa.snd_seq_port_info_set_port(port, -1);
    while (alsa.snd_seq_query_next_port(seq, port) >= 0) {
      if ((alsa.snd_seq_port_info_get_capability(port) & kWritable) != kWritable) continue;
      // The two names lie inside the info structs, which the next query overwrites; the new string
      // keeps a copy.
      found.push_back({id, alsa.snd_seq_port_info_get_port(port),
                       std::string(alsa.snd_seq_client_info_get_name(client)) + ":" +
                           alsa.snd_seq_port_info_get_name(port)});
    }
  }
  alsa.snd_seq_port_info_free(port);
  alsa.snd_seq_client_info_free(client);
  return found;
}

// The constructor opens the sequencer, subscribes to the target and starts the queue; Send turns
// each time into an offset from queueStart_ and schedules the message there. last_ holds the
// latest time sent, which Drain waits for.
class AlsaPort final : public MidiPort {
 public:
  explicit AlsaPort(const std::string& target) : name_("alsa:" + target) {
    const AlsaLibrary& alsa = Alsa();
    try {
      seq_ = OpenSequencer();
    } catch (const DeviceError& e) {
      throw DeviceError(PortError(target, e.what()));
    }
    alsa.snd_seq_set_client_name(seq_, kClientName);
    port_ = alsa.snd_seq_create_simple_port(seq_, "midi_out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    for (const Address& a : WritablePorts(seq_)) {
      // The comparison is exact, and of several ports with the same name the first one found is
      // taken. Without a match dest_.client stays -1, which the test below catches before it tries
      // to connect.
      if (a.name == target) {
        dest_ = a;
        break;
      }
    }
    if (port_ < 0 || dest_.client < 0 || alsa.snd_seq_connect_to(seq_, port_, dest_.client, dest_.port) < 0) {
      // A constructor that throws gets no destructor call, so the sequencer is closed here.
      Close();
      throw DeviceError(PortError(target, "そのポートがありません"));
    }
    queue_ = alsa.snd_seq_alloc_queue(seq_);
    // The start event sits in the output buffer until it is drained. The clock is read right after
    // that, so that the queue's time zero and queueStart_ lie close together.
    alsa.snd_seq_control_queue(seq_, queue_, SND_SEQ_EVENT_START, 0, nullptr);
    alsa.snd_seq_drain_output(seq_);
    queueStart_ = std::chrono::steady_clock::now();
  }
  ~AlsaPort() override { Close(); }

  const std::string& Name() const override { return name_; }
  std::chrono::microseconds Lead() const override { return kLead; }

  void Send(MonoTime at, std::string_view bytes) override {
    snd_seq_event_t ev{};
    if (!EncodeAlsaEvent(bytes, ev)) return;
    ev.source.port = (unsigned char)port_;
    // Addressed to the subscribers rather than to dest_, so that ports connected from elsewhere
    // receive the message too.
    ev.dest.client = SND_SEQ_ADDRESS_SUBSCRIBERS;
    ev.dest.port = SND_SEQ_ADDRESS_UNKNOWN;
    // The queue counts from its own start. A time 2.5 s after queueStart_ gives 2500000000 ns, so
    // tv_sec is 2 and tv_nsec 500000000. An earlier time would be negative and wrap in the
    // unsigned fields; it becomes 0, which is already due.
    const auto since = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(at - queueStart_).count());
    ev.flags |= SND_SEQ_TIME_STAMP_REAL | SND_SEQ_TIME_MODE_ABS;
    ev.queue = (unsigned char)queue_;
    ev.time.time.tv_sec = unsigned(since / 1000000000);
    ev.time.time.tv_nsec = unsigned(since % 1000000000);
    Alsa().snd_seq_event_output(seq_, &ev);
    // Output alone only fills the client's buffer; the drain hands the event to the sequencer now,
    // well before it is due.
    Alsa().snd_seq_drain_output(seq_);
    // The maximum, so that a message with an earlier time does not shorten the wait in Drain.
    last_ = std::max(last_, at);
  }

  // Only the success of the query counts: it fails once the destination port or its client is
  // gone.
  bool Alive() const override {
    snd_seq_port_info_t* info = nullptr;
    Alsa().snd_seq_port_info_malloc(&info);
    const bool there = Alsa().snd_seq_get_any_port_info(seq_, dest_.client, dest_.port, info) >= 0;
    Alsa().snd_seq_port_info_free(info);
    return there;
  }

  // The queue sends the last message at its time.
  void Drain(std::chrono::milliseconds limit) override {
    // The earlier of the two ends the wait: a last message due in 300 ms with a limit of 200 ms
    // sleeps 200 ms. If nothing was sent, or the last time is past, the sleep returns at once.
    const MonoTime until = std::min(last_, std::chrono::steady_clock::now() + limit);
    if (Alive()) std::this_thread::sleep_until(until);
  }

 private:
  // Serves the destructor and the failing constructor. In the latter no queue exists yet and
  // queue_ is still -1; the null seq_ makes a second call return at once.
  void Close() {
    if (!seq_) return;
    if (queue_ >= 0) Alsa().snd_seq_free_queue(seq_, queue_);
    Alsa().snd_seq_close(seq_);
    seq_ = nullptr;
  }

  std::string name_;
  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
  int queue_ = -1;
  Address dest_{-1, -1, {}};
  MonoTime queueStart_{};
  MonoTime last_{};
};

}  // namespace

std::unique_ptr<MidiPort> OpenAlsaPort(const std::string& target) {
  try {
    // The constructor calls Alsa() outside its own try block, so a library that cannot be loaded
    // is caught here and reported with the port's name.
    Alsa();
  } catch (const DeviceError& e) {
    throw DeviceError(PortError(target, e.what()));
  }
  return std::make_unique<AlsaPort>(target);
}

// A library or sequencer that cannot be opened becomes an entry in problems and leaves the port
// list empty; the DeviceError does not reach the caller.
MidiPortList ListAlsaPorts() {
  MidiPortList list;
  try {
    snd_seq_t* seq = OpenSequencer();
    for (const Address& a : WritablePorts(seq)) list.ports.push_back({"alsa:" + a.name, "ALSA  " + a.name});
    Alsa().snd_seq_close(seq);
  } catch (const DeviceError& e) {
    list.problems.push_back(e.what());
  }
  return list;
}

}  // namespace lyran
