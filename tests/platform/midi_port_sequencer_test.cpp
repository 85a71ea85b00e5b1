// The MIDI port device over a fake port that records what it is handed and when each
// message is to go out: every event stamped at exactly its song time from the play's
// start, after the lead the port asks for; a pause that answers every note after what
// was handed over; a resume that sends the song's setup first; the end notice at the
// song's time; the Master Volume message; and the device's end that leaves nothing on.
#include "platform/midi_port_sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/device_fixture.h"

namespace lyran::test {
namespace {

using namespace std::chrono_literals;

struct Sent {
  MonoTime at;
  std::string bytes;
};

struct PortLog {
  std::mutex mutex;
  std::vector<Sent> sent;
  bool alive = true;
  std::vector<Sent> Copy() {
    std::lock_guard lock(mutex);
    return sent;
  }
};

class FakePort final : public MidiPort {
 public:
  explicit FakePort(std::shared_ptr<PortLog> log) : log_(std::move(log)) {}
  const std::string& Name() const override { return name_; }
  std::chrono::microseconds Lead() const override { return 30ms; }
  void Send(MonoTime at, std::string_view bytes) override {
    std::lock_guard lock(log_->mutex);
    EXPECT_TRUE(log_->sent.empty() || at >= log_->sent.back().at) << "times went back";
    log_->sent.push_back({at, std::string(bytes)});
  }
  bool Alive() const override { return log_->alive; }
  void Drain(std::chrono::milliseconds) override {}

 private:
  std::shared_ptr<PortLog> log_;
  std::string name_ = "jack:fake:in";
};

class MidiPortSequencerTest : public ::testing::Test {
 protected:
  MidiPortSequencerTest() : device_(std::make_unique<FakePort>(log_), posts_.Poster()) {
    device_.SetNoticeHandler([this] { ++notices_; });
  }
  void Open(const std::string& song) {
    device_.SetFileName(dir_.Write("song.mid", song));
    device_.Open();
  }
  std::vector<TimedMidiEvent> TimelineOf(const std::string& song) {
    return SmfTimeline(ReadStandardMidiFile(song).bytes);
  }

  std::shared_ptr<PortLog> log_ = std::make_shared<PortLog>();
  PostQueue posts_;
  TempDir dir_;
  int notices_ = 0;
  MidiPortSequencer device_;
};

TEST_F(MidiPortSequencerTest, EachEventIsStampedAtItsSongTimeAndTheEndIsNoticedThen) {
  const std::string song = Pulse(2);  // 8 notes in one second
  Open(song);
  const MonoTime started = std::chrono::steady_clock::now();
  device_.Play();
  device_.RequestNotice();
  ASSERT_EQ(posts_.WaitAndRun(5s), 1);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(notices_, 1);
  EXPECT_EQ(device_.Mode(), DeviceMode::Stopped);
  const std::vector<Sent> sent = log_->Copy();
  const std::vector<TimedMidiEvent> timeline = TimelineOf(song);
  ASSERT_EQ(sent.size(), timeline.size());
  EXPECT_GE(sent[0].at - started, 30ms);  // the port's lead
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].bytes, timeline[i].bytes);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(sent[i].at - sent[0].at).count(),
              timeline[i].micros - timeline[0].micros);
  }
  // The end comes at the song's time, its last event handed over a lead ahead.
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 1500ms);
}

TEST_F(MidiPortSequencerTest, PauseAnswersEveryNoteAndResumeSendsTheSetupFirst) {
  Open(Chord(4800, 19));  // five seconds of a held chord
  device_.Play();
  std::this_thread::sleep_for(200ms);
  device_.Pause();
  std::vector<Sent> sent = log_->Copy();
  std::size_t paused = sent.size();
  const auto offs = std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return s.bytes.size() == 3 && uint8_t(s.bytes[0]) == 0x80; });
  EXPECT_EQ(offs, 3);
  EXPECT_EQ(sent.back().bytes, Bytes({0xBF, 123, 0}));
  device_.Play();
  std::this_thread::sleep_for(100ms);
  sent = log_->Copy();
  ASSERT_GT(sent.size(), paused);
  EXPECT_EQ(sent[paused].bytes, Bytes({0xC0, 19}));
  device_.Stop();
  device_.Close();
  posts_.RunAll();
}

TEST_F(MidiPortSequencerTest, TheMasterVolumeMessageCarriesTheLevelsFourteenBits) {
  EXPECT_EQ(MasterVolumeMessage(0xBFFF), Bytes({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x5F, 0xF7}));
  EXPECT_EQ(MasterVolumeMessage(0xFFFF), Bytes({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}));
  EXPECT_EQ(MasterVolumeMessage(0x0000), Bytes({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7}));
  device_.SetMasterVolume(0x7FFF);
  EXPECT_EQ(log_->Copy().back().bytes, MasterVolumeMessage(0x7FFF));
}

TEST_F(MidiPortSequencerTest, APortThatWentAwayRefusesTheNextSong) {
  log_->alive = false;
  EXPECT_THROW(Open(Pulse(1)), DeviceError);
  EXPECT_EQ(device_.Mode(), DeviceMode::NotOpen);
}

TEST(MidiPortSequencerEnd, TheDeviceThatGoesMidSongLeavesNothingOn) {
  auto log = std::make_shared<PortLog>();
  PostQueue posts;
  TempDir dir;
  {
    MidiPortSequencer device(std::make_unique<FakePort>(log), posts.Poster());
    device.SetFileName(dir.Write("song.mid", Chord(4800)));
    device.Open();
    device.Play();
    std::this_thread::sleep_for(150ms);
  }
  const std::vector<Sent> sent = log->Copy();
  for (int key : {60, 64, 67}) {
    EXPECT_NE(std::find_if(sent.begin(), sent.end(), [key](const Sent& s) { return s.bytes == Bytes({0x80, key, 0}); }),
              sent.end());
  }
}

}  // namespace
}  // namespace lyran::test
