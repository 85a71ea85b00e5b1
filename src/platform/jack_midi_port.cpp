// The JACK backend of the MIDI port: the client "LYRAN95" with one MIDI output port,
// "midi_out", connected to the chosen input port. Messages cross to JACK's process
// thread through a lock-free ring, each with its time on JACK's clock; the process
// callback writes those of the cycle at their frame offsets. libjack is loaded at the
// first use (jack_library.h), so that the program runs where it is missing.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/midi_port.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

#define LYRAN_JACK_FUNCTIONS(X) \
  X(jack_client_open)           \
  X(jack_client_close)          \
  X(jack_activate)              \
  X(jack_deactivate)            \
  X(jack_port_register)         \
  X(jack_port_name)             \
  X(jack_port_connected)        \
  X(jack_port_get_buffer)       \
  X(jack_connect)               \
  X(jack_get_ports)             \
  X(jack_free)                  \
  X(jack_set_process_callback)  \
  X(jack_on_shutdown)           \
  X(jack_set_error_function)    \
  X(jack_set_info_function)     \
  X(jack_get_time)              \
  X(jack_time_to_frames)        \
  X(jack_last_frame_time)       \
  X(jack_get_buffer_size)       \
  X(jack_get_sample_rate)       \
  X(jack_midi_clear_buffer)     \
  X(jack_midi_event_reserve)    \
  X(jack_ringbuffer_create)     \
  X(jack_ringbuffer_free)       \
  X(jack_ringbuffer_write_space) \
  X(jack_ringbuffer_read_space) \
  X(jack_ringbuffer_write)      \
  X(jack_ringbuffer_peek)       \
  X(jack_ringbuffer_read)

struct JackLibrary {
#define LYRAN_JACK_MEMBER(name) decltype(&::name) name = nullptr;
  LYRAN_JACK_FUNCTIONS(LYRAN_JACK_MEMBER)
#undef LYRAN_JACK_MEMBER
};

void Quiet(const char*) {}

const JackLibrary& Jack() {
  static const JackLibrary library = [] {
    DynamicLibrary lib("JACK", "libjack.so.0");
    JackLibrary table;
#define LYRAN_JACK_BIND(name) lib.Bind(table.name, #name);
    LYRAN_JACK_FUNCTIONS(LYRAN_JACK_BIND)
#undef LYRAN_JACK_BIND
    // libjack writes every failed connection on stderr; the program says why itself.
    table.jack_set_error_function(&Quiet);
    table.jack_set_info_function(&Quiet);
    return table;
  }();
  return library;
}

constexpr char kClientName[] = "LYRAN95";
constexpr char kPortName[] = "midi_out";
constexpr size_t kRingBytes = 1 << 18;

struct Record {
  jack_time_t at;  // on JACK's clock, in microseconds
  uint32_t size;
};

std::string PortError(const std::string& target, const std::string& why) {
  return "ＭＩＤＩポート「jack:" + target + "」を開けません: " + why;
}

jack_client_t* OpenClient(const char* name, std::string& why) {
  jack_status_t status{};
  jack_client_t* client = Jack().jack_client_open(name, JackNoStartServer, &status);
  if (!client) why = status & JackServerFailed ? "JACK サーバに接続できません（動いていません）" : "JACK のクライアントを作れません";
  return client;
}

class JackPort final : public MidiPort {
 public:
  JackPort(std::string target) : name_("jack:" + target) {
    std::string why;
    client_ = OpenClient(kClientName, why);
    if (!client_) throw DeviceError(PortError(target, why));
    ring_ = Jack().jack_ringbuffer_create(kRingBytes);
    port_ = Jack().jack_port_register(client_, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    const double rate = Jack().jack_get_sample_rate(client_);
    const double period = Jack().jack_get_buffer_size(client_);
    // A cycle's messages must be in the ring when the cycle before it ends, and the clock's
    // thread may wake late on a busy desktop: a player's latency costs nothing.
    lead_ = std::chrono::microseconds(int64_t(2 * period / rate * 1e6) + 40000);
    Jack().jack_set_process_callback(client_, &JackPort::Process, this);
    Jack().jack_on_shutdown(client_, &JackPort::Shutdown, this);
    if (!port_ || Jack().jack_activate(client_) != 0) {
      Close();
      throw DeviceError(PortError(target, "JACK のポートを作れません"));
    }
    const int connected = Jack().jack_connect(client_, Jack().jack_port_name(port_), target.c_str());
    if (connected != 0 && connected != EEXIST) {
      Close();
      throw DeviceError(PortError(target, "そのポートがありません"));
    }
  }
  ~JackPort() override { Close(); }

  const std::string& Name() const override { return name_; }
  std::chrono::microseconds Lead() const override { return lead_; }

  void Send(MonoTime at, std::string_view bytes) override {
    if (!Alive() || bytes.empty()) return;
    const auto ahead = std::chrono::duration_cast<std::chrono::microseconds>(at - std::chrono::steady_clock::now());
    Record record{Jack().jack_get_time() + jack_time_t(std::max<int64_t>(0, ahead.count())), uint32_t(bytes.size())};
    if (Jack().jack_ringbuffer_write_space(ring_) < sizeof record + bytes.size()) return;  // a flood: dropped
    // One write, so that the process thread never sees a record without its bytes.
    std::string whole(reinterpret_cast<const char*>(&record), sizeof record);
    whole += bytes;
    Jack().jack_ringbuffer_write(ring_, whole.data(), whole.size());
  }

  bool Alive() const override { return !shutdown_ && Jack().jack_port_connected(port_) > 0; }

  void Drain(std::chrono::milliseconds limit) override {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (Alive() && (Jack().jack_ringbuffer_read_space(ring_) > 0) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  void Close() {
    if (client_) {
      if (!shutdown_) Jack().jack_deactivate(client_);
      Jack().jack_client_close(client_);
      client_ = nullptr;
    }
    if (ring_) Jack().jack_ringbuffer_free(ring_);
    ring_ = nullptr;
  }

  // JACK's process thread: this cycle's messages at their offsets; a late one at the
  // cycle's start, never before one written already.
  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackPort*>(arg);
    const JackLibrary& jack = Jack();
    void* buffer = jack.jack_port_get_buffer(self->port_, frames);
    jack.jack_midi_clear_buffer(buffer);
    const jack_nframes_t start = jack.jack_last_frame_time(self->client_);
    jack_nframes_t last = 0;
    Record record;
    while (jack.jack_ringbuffer_read_space(self->ring_) >= sizeof record) {
      jack.jack_ringbuffer_peek(self->ring_, reinterpret_cast<char*>(&record), sizeof record);
      const int32_t offset = int32_t(jack.jack_time_to_frames(self->client_, record.at) - start);
      if (offset >= int32_t(frames)) break;
      const jack_nframes_t at = std::max<jack_nframes_t>(last, std::max<int32_t>(offset, 0));
      jack_midi_data_t* data = jack.jack_midi_event_reserve(buffer, at, record.size);
      if (!data) break;  // the cycle's buffer is full: the rest in the next
      jack.jack_ringbuffer_read(self->ring_, reinterpret_cast<char*>(&record), sizeof record);
      jack.jack_ringbuffer_read(self->ring_, reinterpret_cast<char*>(data), record.size);
      last = at;
    }
    return 0;
  }

  static void Shutdown(void* arg) { static_cast<JackPort*>(arg)->shutdown_ = true; }

  std::string name_;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_ringbuffer_t* ring_ = nullptr;
  std::chrono::microseconds lead_{0};
  std::atomic<bool> shutdown_{false};
};

}  // namespace

std::unique_ptr<MidiPort> OpenJackPort(const std::string& target) {
  try {
    Jack();
  } catch (const DeviceError& e) {
    throw DeviceError(PortError(target, e.what()));
  }
  return std::make_unique<JackPort>(target);
}

MidiPortList ListJackPorts() {
  MidiPortList list;
  try {
    Jack();
  } catch (const DeviceError& e) {
    list.problems.push_back(e.what());
    return list;
  }
  std::string why;
  jack_client_t* client = OpenClient("LYRAN95-list", why);
  if (!client) {
    list.problems.push_back(why);
    return list;
  }
  if (const char** names = Jack().jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)) {
    for (const char** n = names; *n; ++n) {
      const std::string name = *n;
      if (name.starts_with(std::string(kClientName) + ":")) continue;
      list.ports.push_back({"jack:" + name, "JACK  " + name});
    }
    Jack().jack_free(names);
  }
  Jack().jack_client_close(client);
  return list;
}

}  // namespace lyran
