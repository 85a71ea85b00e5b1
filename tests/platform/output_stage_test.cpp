// The output stage with a pulled sink and a source whose sound the test scripts: an
// output with nothing to play closes once what rang has rung out and the sink's buffer
// has sent silence, never while a tail still sounds; and a close asked for before a Play
// is dropped, so that the song that starts meanwhile keeps its output, even once it ends.
#include "platform/output_stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

}  // namespace
}  // namespace lyran::test
