// The output stage with a pulled sink and a source whose sound the test scripts: an
// output with nothing to play closes once what rang has rung out and the sink's buffer
// has sent silence, never while a tail still sounds; and a close asked for before a Play
// is dropped, so that the song that starts meanwhile keeps its output, even once it ends.
// With a sink that plays at the clock's pace and can stop taking sound: an output found
// lost stays away past its close, and a Play meanwhile does not wait for it to open.
#include "platform/output_stage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "player/sequencer_device.h"

#include "platform/device_fixture.h"
#include "platform/pull_sink.h"

namespace lyran::test {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 4096;

// A steady tone, from a song that plays or from one that rings on after its end.
class ToneSource final : public StageSource {
 public:
  bool Live() const override { return live; }
  int Chunk(int wanted) const override { return wanted; }
  void Render(float* left, float* right, int frames) override {
    std::fill(left, left + frames, level);
    std::fill(right, right + frames, level);
  }
  bool SongEnded() override { return false; }
  bool Quiet() const override { return !ringing; }

  bool live = false;
  bool ringing = false;  // voices still sound
  float level = 0.0f;
};

// An output that takes sound at the clock's pace on a thread of its own while its
// server answers; once the server stands still it takes nothing, and an open fails (as
// one that gives up at its time limit).
class StillServerSink final : public AudioSink {
 public:
  explicit StillServerSink(RenderSource& render) : render_(render) {}
  ~StillServerSink() override { Stop(); }
  void Start() override {
    ++starts;
    Open();
  }
  void Restart() override {
    ++restarts;
    Stop();
    Open();
  }
  void Stop() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  bool Running() const override { return running_; }

  std::atomic<bool> answers{true};
  std::atomic<int> starts{0}, restarts{0};

 private:
  void Open() {
    if (!answers) throw DeviceError("no answer");
    running_ = true;
    thread_ = std::thread([this] {
      std::vector<float> l(kBlock), r(kBlock);
      while (running_) {
        if (answers) render_.RenderAudio(l.data(), r.data(), kBlock);
        std::this_thread::sleep_for(std::chrono::microseconds(kBlock * 1000000LL / kRate));
      }
    });
  }

  RenderSource& render_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

class OutputStageTest : public ::testing::Test {
 protected:
  OutputStageTest()
      : stage(source, kRate, [this](std::function<void()> fn) { posts.push_back(std::move(fn)); },
              [](RenderSource& render) {
                OutputStage::Timing timing;
                timing.realTime = false;
                timing.bufferFrames = kBufferFrames;
                return OutputStage::Sink{std::make_unique<PullSink>(render), timing};
              }) {}

  // What a Play does to the stage.
  void Play() {
    {
      auto hold = stage.Hold();
      source.live = true;
      stage.Begin();
    }
    stage.Run();
  }
  // What a Stop does: the sound fades out, nothing plays.
  void Stop() {
    auto hold = stage.Hold();
    stage.FadeOut();
    source.live = false;
  }
  // Pulls block by block, leaving what the stage posts queued, until it posts; returns
  // the frames pulled, or -1 when it posted nothing within `limit`.
  long PullUntilPosted(long limit) {
    float l[kBlock], r[kBlock];
    for (long frames = kBlock; frames <= limit; frames += kBlock) {
      stage.Pull(l, r, kBlock);
      if (!posts.empty()) return frames;
    }
    return -1;
  }
  void RunPosts() {
    auto run = std::move(posts);
    posts.clear();
    for (auto& fn : run) fn();
  }

  std::vector<std::function<void()>> posts;  // the UI thread's queue, run when the test says
  ToneSource source;
  OutputStage stage;
};

// The close comes after the fade (256 frames) and the buffer's worth of silence with its
// margin (2048 frames). After a song's own end its tail rings on: the output waits for it
// to fall below hearing with no voice left, or gives it three seconds at most.
TEST_F(OutputStageTest, AnIdleOutputClosesOnlyOnceItsSoundHasEnded) {
  struct Case {
    const char* name;
    bool stopped;   // cut short by Stop, else ended by itself
    bool ringing;   // voices still sound after the end
    float level;
    long atLeast, atMost;  // frames from the end to the close being asked for
  };
  const long quiet = OutputFade::kFrames + kBufferFrames + 2048;
  const long tail = 3 * kRate;
  const Case cases[] = {
      {"stopped in the middle", true, false, 0.5f, quiet, quiet + 2 * kBlock},
      {"a tail that has rung out", false, false, 5e-4f, quiet, quiet + 2 * kBlock},
      {"a tail still loud", false, false, 0.5f, tail, tail + quiet + 2 * kBlock},
      {"voices still sounding, however soft", false, true, 5e-4f, tail, tail + quiet + 2 * kBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = ToneSource{};
    source.level = c.level;
    Play();
    float l[kBlock], r[kBlock];
    ASSERT_TRUE(stage.Pull(l, r, kBlock));
    if (c.stopped) {
      Stop();
    } else {
      auto hold = stage.Hold();
      source.live = false;
    }
    source.ringing = c.ringing;
    const long frames = PullUntilPosted(10 * kRate);
    EXPECT_GE(frames, c.atLeast);
    EXPECT_LE(frames, c.atMost);
    RunPosts();
    EXPECT_FALSE(stage.Running());
    EXPECT_FALSE(stage.Pull(l, r, kBlock)) << "nothing is rendered once closed";
  }
}

TEST_F(OutputStageTest, ACloseAskedForBeforeAPlayLeavesTheOutputOpen) {
  source.level = 0.5f;
  Play();
  Stop();
  ASSERT_GT(PullUntilPosted(kRate), 0);
  // The next song (a short reset signal) starts, and even ends, before the close is
  // handled: its tail and the song after it keep the output.
  Play();
  float l[kBlock], r[kBlock];
  EXPECT_TRUE(stage.Pull(l, r, kBlock));
  {
    auto hold = stage.Hold();
    source.live = false;
  }
  RunPosts();
  EXPECT_TRUE(stage.Running());
  Play();
  EXPECT_TRUE(stage.Pull(l, r, kBlock));
  // The song's own end, later, closes it again in its time.
  Stop();
  ASSERT_GT(PullUntilPosted(kRate), 0);
  RunPosts();
  EXPECT_FALSE(stage.Running());
}

// Stopped in the middle of a tone, the stage sends the rest of it falling to silence
// before anything else, even when the source falls silent at once.
TEST_F(OutputStageTest, StopSendsTheFadeBeforeAnythingElse) {
  source.level = 0.5f;
  Play();
  float l[kBlock], r[kBlock];
  stage.Pull(l, r, kBlock);
  Stop();
  source.level = 0.0f;
  ASSERT_TRUE(stage.Pull(l, r, OutputFade::kFrames));
  EXPECT_GT(l[0], 0.45f);
  for (int i = 1; i < OutputFade::kFrames; ++i) ASSERT_LE(l[i], l[i - 1]) << i;
  EXPECT_LT(l[OutputFade::kFrames - 1], 0.01f);
}

// A cut just after a start (a reset signal that ends at its first block, and the song
// after it) falls from where the rise had got to at the same pace: no longer than the
// rise took, so that what still rings of the song before (the reverb that no Silence
// stops) costs the next song no more than that.
TEST_F(OutputStageTest, ACutJustAfterAStartFallsOnlyAsLongAsTheRiseTook) {
  source.level = 0.5f;
  float l[OutputFade::kFrames], r[OutputFade::kFrames];
  Play();
  stage.Pull(l, r, OutputFade::kFrames);
  Stop();
  stage.Pull(l, r, OutputFade::kFrames);
  Play();
  constexpr int kRisen = 64;
  stage.Pull(l, r, kRisen);
  EXPECT_NEAR(l[kRisen - 1], 0.5f * kRisen / OutputFade::kFrames, 0.01f);
  Stop();
  ASSERT_TRUE(stage.Pull(l, r, OutputFade::kFrames));
  for (int i = 1; i < kRisen; ++i) ASSERT_LE(l[i], l[i - 1]) << i;
  for (int i = kRisen; i < OutputFade::kFrames; ++i) ASSERT_EQ(l[i], 0.0f) << i;
}

// A source that counts what it renders, and whose posts the test runs.
class CountingSource final : public StageSource {
 public:
  bool Live() const override { return live; }
  int Chunk(int wanted) const override { return wanted; }
  void Render(float* left, float* right, int frames) override {
    std::fill(left, left + frames, live ? 0.5f : 0.0f);
    std::fill(right, right + frames, live ? 0.5f : 0.0f);
    rendered += frames;
  }
  bool SongEnded() override { return false; }
  bool Quiet() const override { return true; }

  bool live = false;
  long rendered = 0;
};

// The server stands still while a song plays: the output is found lost, the song is
// stopped and the idle output closed. The Play after that opens nothing and gives no
// error: the song moves on the clock at once, and the output comes back by itself once
// the server answers. A first Play against a server that does not answer still fails,
// and so does one after the output has been back and closed again.
TEST(OutputStageAwayTest, APlayWhileTheOutputIsAwayDoesNotWaitForIt) {
  CountingSource source;
  std::mutex postsMutex;
  std::vector<std::function<void()>> posts;
  StillServerSink* sink = nullptr;
  OutputStage stage(
      source, kRate,
      [&](std::function<void()> fn) {
        std::lock_guard lock(postsMutex);
        posts.push_back(std::move(fn));
      },
      [&](RenderSource& render) {
        auto made = std::make_unique<StillServerSink>(render);
        sink = made.get();
        OutputStage::Timing timing;
        timing.bufferFrames = kBufferFrames;
        return OutputStage::Sink{std::move(made), timing};
      });
  auto play = [&] {
    {
      auto hold = stage.Hold();
      source.live = true;
      stage.Begin();
    }
    stage.Run();
  };
  auto stopAndRelease = [&] {
    {
      auto hold = stage.Hold();
      stage.FadeOut();
      source.live = false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (stage.Running() && std::chrono::steady_clock::now() < until) {
      std::vector<std::function<void()>> run;
      {
        std::lock_guard lock(postsMutex);
        run.swap(posts);
      }
      for (auto& fn : run) fn();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  auto rendered = [&] {
    auto hold = stage.Hold();
    return source.rendered;
  };

  sink->answers = false;
  EXPECT_THROW(play(), DeviceError) << "a server never seen lost is waited for";
  sink->answers = true;
  play();
  ASSERT_TRUE(stage.Running());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  sink->answers = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));
  stopAndRelease();
  ASSERT_FALSE(stage.Running()) << "the idle output did not close";
  EXPECT_EQ(sink->starts, 2);

  const auto pressed = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(play());
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(100));
  EXPECT_TRUE(stage.Running());
  EXPECT_EQ(sink->starts, 2) << "the Play opened the output that is away";
  const long before = rendered();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_GT(rendered() - before, kRate / 4) << "the song did not move on the clock";

  sink->answers = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!sink->Running() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(sink->Running()) << "the output was not opened again";
  EXPECT_GE(sink->restarts, 1);
  EXPECT_EQ(sink->starts, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  // Back, then closed: the next Play opens the output as any first one does.
  stopAndRelease();
  ASSERT_FALSE(stage.Running());
  sink->answers = false;
  EXPECT_THROW(play(), DeviceError);
  EXPECT_EQ(sink->starts, 3);
}

}  // namespace
}  // namespace lyran::test
