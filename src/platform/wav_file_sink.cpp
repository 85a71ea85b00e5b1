#include "platform/wav_file_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file_system.h"
#include "player/sequencer_device.h"

namespace lyran {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr uint32_t kHeaderBytes = 44;
// The RIFF sizes are 32 bits; past this the file stops growing and the song plays on.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void Put16(unsigned char* at, uint16_t v) {
  at[0] = v & 0xFF;
  at[1] = v >> 8;
}
void Put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = (v >> (8 * i)) & 0xFF;
}

std::vector<unsigned char> Header(int sampleRate, uint32_t dataBytes) {
  std::vector<unsigned char> h(kHeaderBytes);
  std::memcpy(&h[0], "RIFF", 4);
  Put32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  Put32(&h[16], 16);
  Put16(&h[20], 1);  // PCM
  Put16(&h[22], kChannels);
  Put32(&h[24], sampleRate);
  Put32(&h[28], sampleRate * kBytesPerFrame);
  Put16(&h[32], kBytesPerFrame);
  Put16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  Put32(&h[40], dataBytes);
  return h;
}

// 0, or the system's error number (ENOSPC for a write that took nothing).
int WriteAll(int fd, const void* data, size_t size, off_t at) {
  auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t n = pwrite(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    p += n;
    size -= size_t(n);
    at += n;
  }
  return 0;
}

int16_t ToPcm(float v) { return int16_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

WavFileSink::WavFileSink(std::string path, int sampleRate, RenderSource& source)
    : path_(std::move(path)), sampleRate_(sampleRate), source_(source) {}

WavFileSink::~WavFileSink() {
  Stop();
  if (fd_ >= 0) close(fd_);
}

void WavFileSink::OpenFile() {
  if (path_.empty()) {
    throw DeviceError("音声を出力できません: LYRAN95_AUDIO_DRIVER が file ですが、LYRAN95_AUDIO_FILE にファイルの指定がありません。");
  }
  fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int error = fd_ < 0 ? errno : WriteAll(fd_, Header(sampleRate_, 0).data(), kHeaderBytes, 0);
  if (error != 0) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    throw DeviceError("音声を出力できません: WAV ファイル「" + path_ + "」(LYRAN95_AUDIO_FILE) に書き込めません: " +
                      SystemErrorText(error));
  }
}

void WavFileSink::Start() {
  if (thread_.joinable()) return;
  if (fd_ < 0) OpenFile();
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void WavFileSink::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Renders one block ahead of the clock, then waits until that block is due.
void WavFileSink::Run() {
  std::vector<float> left(kBlockFrames), right(kBlockFrames);
  const auto start = std::chrono::steady_clock::now();
  const auto blockTime = std::chrono::duration<double>(double(kBlockFrames) / sampleRate_);
  for (uint64_t block = 1;; ++block) {
    source_.RenderAudio(left.data(), right.data(), kBlockFrames);
    if (writing_) {
      if (const int error = WriteBlock(left.data(), right.data(), kBlockFrames)) StopWriting(error);
    }
    auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime * double(block));
    std::unique_lock lock(mutex_);
    if (wake_.wait_until(lock, due, [this] { return stopping_; })) return;
  }
}

// Data first, then the sizes: a kill in between leaves a valid file with a few bytes
// past its declared data.
int WavFileSink::WriteBlock(const float* left, const float* right, int frames) {
  const uint64_t bytes = uint64_t(frames) * kBytesPerFrame;
  if (dataBytes_ + bytes > kMaxDataBytes) return 0;
  std::vector<unsigned char> pcm(bytes);
  for (int i = 0; i < frames; ++i) {
    Put16(&pcm[size_t(i) * 4], uint16_t(ToPcm(left[i])));
    Put16(&pcm[size_t(i) * 4 + 2], uint16_t(ToPcm(right[i])));
  }
  if (const int error = WriteAll(fd_, pcm.data(), bytes, off_t(kHeaderBytes + dataBytes_))) return error;
  dataBytes_ += bytes;
  unsigned char sizes[4];
  Put32(sizes, uint32_t(36 + dataBytes_));
  if (const int error = WriteAll(fd_, sizes, 4, 4)) return error;
  Put32(sizes, uint32_t(dataBytes_));
  return WriteAll(fd_, sizes, 4, 40);
}

// A full disk or the file size limit: the file keeps what it has (its sizes count the
// whole blocks), the songs play on in time as before, and the user hears of it once.
// The writing thread.
void WavFileSink::StopWriting(int error) {
  writing_ = false;
  std::fprintf(stderr, "lyran95: WAV ファイル「%s」(LYRAN95_AUDIO_FILE) に書き込めません: %s。ここから先の音は書き込みません\n",
               path_.c_str(), SystemErrorText(error).c_str());
}

}  // namespace lyran
