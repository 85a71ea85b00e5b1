// Sound into a WAV file in real time: a song played by the device gives a valid WAV of
// the song's length, and the file stays valid when the program is killed mid-song.
#include "platform/wav_file_sink.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/device_fixture.h"
#include "platform/file_size_signal.h"

namespace lyran::test {
namespace {

// The header fields that the tests compare, the real file size to hold them against, and the
// samples with left and right interleaved.
struct Wav {
  uint32_t riffSize = 0, dataSize = 0, rate = 0;
  uint16_t format = 0, channels = 0, bits = 0;
  size_t fileSize = 0;
  std::vector<int16_t> samples;
};

// Each char goes through uint8_t first, since a signed char such as 0xFF would otherwise spread
// its sign over the higher bytes. The top byte is widened to uint32_t before the shift, so that
// 0x80 << 24 does not land in the sign bit of an int.
uint32_t Le32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Expects the plain 44-byte header with "data" at offset 36 and no other chunks between. A shorter
// file fails the expectation and returns zeroed fields, which keeps the fixed offsets inside the
// string.
Wav ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  wav.fileSize = b.size();
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return wav;
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(b.substr(36, 4), "data");
  wav.riffSize = Le32(b, 4);
  wav.format = Le16(b, 20);
  wav.channels = Le16(b, 22);
  wav.rate = Le32(b, 24);
  wav.bits = Le16(b, 34);
  wav.dataSize = Le32(b, 40);
  // Stops at the smaller of the declared and the actual data size, so a header that disagrees with
  // the file cannot lead past the end. Testing i + 1 leaves out a lone last byte.
  for (size_t i = 44; i + 1 < 44 + std::min<size_t>(wav.dataSize, b.size() - 44); i += 2) wav.samples.push_back(int16_t(Le16(b, i)));
  return wav;
}

DeviceConfig WavConfig(const std::string& path) {
  DeviceConfig config;
  config.soundFont = kTestSoundFont;
  config.output = DeviceConfig::Output::WavFile;
  config.audioFile = path;
  return config;
}

TEST(WavFileSink, ASongGivesAValidWavOfItsLength) {
  TempDir dir;
  const std::string wavPath = dir.PathOf("out.wav");
  PostQueue queue;
  FluidSequencer device(WavConfig(wavPath), queue.Poster());
  int notices = 0;
  device.SetNoticeHandler([&] { ++notices; });
  device.SetFileName(dir.Write("pulse.mid", Pulse(2)));
  device.Open();
  // Taken while the file is still open, as the device is closed before the length is compared.
  const double length = device.OpenFile().lastEventSeconds;
  device.Play();
  device.RequestNotice();
  // One deadline covers both waits, so the notice and the ringing out share ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (notices == 0 && std::chrono::steady_clock::now() < deadline) queue.WaitAndRun(std::chrono::milliseconds(100));
  ASSERT_EQ(notices, 1);
  device.Close();
  // The song's last notes ring out, then the writer stops.
  while (device.OutputOpen() && std::chrono::steady_clock::now() < deadline) queue.WaitAndRun(std::chrono::milliseconds(100));
  ASSERT_FALSE(device.OutputOpen());

  Wav wav = ReadWav(wavPath);
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.rate, uint32_t(device.SampleRate()));
  EXPECT_EQ(wav.dataSize, wav.fileSize - 44);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
  EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
  // A frame is two channels of two bytes, so 4 * rate bytes make one second. Up to two seconds
  // beyond the last event are allowed for the ringing out.
  const double seconds = double(wav.dataSize) / (4.0 * wav.rate);
  EXPECT_GE(seconds, length);
  EXPECT_LE(seconds, length + 2.0);
  int16_t peak = 0;
  for (int16_t s : wav.samples) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
  EXPECT_GT(peak, 300);
}

TEST(WavFileSink, TheFileIsValidWhenTheProgramIsKilled) {
  TempDir dir;
  const std::string wavPath = dir.PathOf("killed.wav");
  const std::string song = dir.Write("long.mid", Pulse(40));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PostQueue queue;
    FluidSequencer device(WavConfig(wavPath), queue.Poster());
    device.SetFileName(song);
    device.Open();
    device.Play();
    // The child never leaves this loop, so it cannot return into the test runner it was forked
    // from.
    for (;;) queue.WaitAndRun(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // SIGTERM at its default action ends the child without running destructors, so the header has to
  // be right from what was written during play.
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));

  Wav wav = ReadWav(wavPath);
  EXPECT_GT(wav.dataSize, 0u);
  EXPECT_LE(wav.dataSize, wav.fileSize - 44);
  // The header may lag behind the samples by at most one block, at 4 bytes a frame, but must not
  // claim more than the file holds.
  EXPECT_GE(wav.dataSize + uint32_t(WavFileSink::kBlockFrames) * 4, wav.fileSize - 44);
  EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
}

// Past the file size limit (or on a full disk) the writer stops writing, and says so
// once; the songs play on in time and end with their notices, and the file stays a valid
// WAV of the whole blocks it took.
TEST(WavFileSink, AFailedWriteStopsTheWritingNotTheSongs) {
  TempDir dir;
  const std::string wavPath = dir.PathOf("limited.wav");
  const std::string song = dir.Write("pulse.mid", Pulse(2));
  const std::string errors = dir.PathOf("errors.txt");
  // Room for the header, three whole blocks and 100 bytes of a fourth, so the limit falls inside a
  // block and a write can be cut short.
  const rlim_t limit = 44 + 3 * WavFileSink::kBlockFrames * 4 + 100;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default kills the process. It must be
    // caught before the first such write for the write to fail with an error instead.
    CatchFileSizeSignal();   // as the program does at start
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    // Only the soft limit is lowered, and only in the child, so the parent can go on writing
    // freely.
    size.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &size);
    PostQueue queue;
    FluidSequencer device(WavConfig(wavPath), queue.Poster());
    int notices = 0;
    device.SetNoticeHandler([&] { ++notices; });
    // The count runs on over both plays, so the second wait needs a second notice. Two plays also
    // show whether the failure is reported again.
    for (int play = 1; play <= 2; ++play) {
      device.SetFileName(song);
      device.Open();
      device.Play();
      device.RequestNotice();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (notices < play && std::chrono::steady_clock::now() < deadline) queue.WaitAndRun(std::chrono::milliseconds(100));
    }
    // _exit skips the exit handlers and buffered output inherited from the parent's test runner;
    // the status alone carries the result.
    _exit(notices == 2 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the songs did not end";

  Wav wav = ReadWav(wavPath);
  EXPECT_LE(wav.fileSize, limit);
  EXPECT_EQ(wav.dataSize % (WavFileSink::kBlockFrames * 4), 0u);
  // At least two blocks must have been kept. The file may hold the start of a cut block after
  // them, which the data size leaves out.
  EXPECT_GE(wav.dataSize, 2u * WavFileSink::kBlockFrames * 4);
  EXPECT_LE(wav.dataSize, wav.fileSize - 44);
  EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
  std::ifstream in(errors);
  std::string line, told;
  int lines = 0;
  while (std::getline(in, line)) {
    // Libraries may write to stderr as well, so only lines naming the WAV file count.
    if (line.find("limited.wav") == std::string::npos) continue;
    ++lines;
    told = line;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_NE(told.find("ファイルの大きさの上限を超えます"), std::string::npos) << told;
}

// An empty file name passes the constructor and Open; it is Play that throws, and the mode stays
// Stopped.
TEST(WavFileSink, NoFileNamedFailsAtPlayNamingTheVariable) {
  TempDir dir;
  PostQueue queue;
  FluidSequencer device(WavConfig(""), queue.Poster());
  device.SetFileName(dir.Write("pulse.mid", Pulse(1)));
  device.Open();
  try {
    device.Play();
    ADD_FAILURE() << "Play succeeded";
  } catch (const DeviceError& e) {
    EXPECT_NE(std::string(e.what()).find("LYRAN95_AUDIO_FILE"), std::string::npos) << e.what();
  }
  EXPECT_EQ(device.Mode(), DeviceMode::Stopped);
}

TEST(WavFileSink, TheEnvironmentChoosesTheFileOutput) {
  setenv("LYRAN95_AUDIO_DRIVER", "file", 1);
  setenv("LYRAN95_AUDIO_FILE", "/tmp/x.wav", 1);
  DeviceConfig config = DeviceConfig::FromEnvironment();
  EXPECT_EQ(config.output, DeviceConfig::Output::WavFile);
  EXPECT_EQ(config.audioFile, "/tmp/x.wav");
  // The file name is still set here, so this also shows that it does not select the file output by
  // itself.
  setenv("LYRAN95_AUDIO_DRIVER", "alsa", 1);
  EXPECT_EQ(DeviceConfig::FromEnvironment().output, DeviceConfig::Output::Driver);
  // Removed so that later tests in the same process do not pick them up.
  unsetenv("LYRAN95_AUDIO_DRIVER");
  unsetenv("LYRAN95_AUDIO_FILE");
}

}  // namespace
}  // namespace lyran::test
