// Reads a PCM (16-bit) or float (32-bit) WAV file, or raw 16-bit stereo as recorded from a
// sound server, and measures it for tests: loud segments by RMS over short windows, which
// of a few frequencies is strongest in a stretch (Goertzel), and the runs of one pitch
// that tone songs leave. Header-only.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lyran::test {

struct WavData {
  bool valid = false;
  int rate = 0;
  int channels = 0;
  std::vector<float> mono;  // the channels mixed, -1..1
  std::size_t frames() const { return mono.size(); }
};

struct Segment {
  double begin = 0;  // seconds
  double end = 0;
};

// A stretch of sound whose strongest frequency stays one of the candidates.
struct PitchRun {
  double frequency = 0;
  Segment span;
  double rms = 0;  // over the whole run
};

// Interleaved 16-bit little-endian stereo, as `parec --raw` records it.
inline WavData ReadRawStereo(const std::string& path, int rate) {
  WavData w;
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  w.rate = rate;
  w.channels = 2;
  w.mono.resize(b.size() / 4);
  for (std::size_t f = 0; f < w.mono.size(); ++f) {
    int16_t l, r;
    std::memcpy(&l, b.data() + 4 * f, 2);
    std::memcpy(&r, b.data() + 4 * f + 2, 2);
    w.mono[f] = (l / 32768.0f + r / 32768.0f) / 2;
  }
  w.valid = !w.mono.empty();
  return w;
}

inline WavData ReadWav(const std::string& path) {
  WavData w;
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](std::size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto u16 = [&](std::size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
  };
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
  if (u32(4) + 8 != b.size()) return w;  // the header must describe the file exactly
  int format = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    uint32_t len = u32(at + 4);
    if (at + 8 + len > b.size()) return w;
    if (id == "fmt ") {
      format = u16(at + 8);
      w.channels = u16(at + 10);
      w.rate = static_cast<int>(u32(at + 12));
      bits = u16(at + 22);
    } else if (id == "data" && w.channels > 0) {
      const char* p = b.data() + at + 8;
      std::size_t frames = len / (bits / 8) / static_cast<std::size_t>(w.channels);
      w.mono.resize(frames);
      for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < w.channels; ++c) {
          std::size_t i = f * static_cast<std::size_t>(w.channels) + static_cast<std::size_t>(c);
          if (format == 3 && bits == 32) {
            float v;
            std::memcpy(&v, p + i * 4, 4);
            sum += v;
          } else {
            int16_t v;
            std::memcpy(&v, p + i * 2, 2);
            sum += v / 32768.0f;
          }
        }
        w.mono[f] = sum / static_cast<float>(w.channels);
      }
      w.valid = (format == 1 && bits == 16) || (format == 3 && bits == 32);
    }
    at += 8 + len + (len & 1);
  }
  return w;
}

// Runs of 20 ms windows whose RMS is above `threshold`, joined across quiet stretches
// shorter than `bridge` seconds.
inline std::vector<Segment> LoudSegments(const WavData& w, double threshold, double bridge) {
  std::vector<Segment> out;
  const std::size_t window = static_cast<std::size_t>(w.rate / 50);
  for (std::size_t start = 0; start + window <= w.frames(); start += window) {
    double sum = 0;
    for (std::size_t i = start; i < start + window; ++i) sum += double(w.mono[i]) * w.mono[i];
    if (std::sqrt(sum / double(window)) < threshold) continue;
    double t0 = double(start) / w.rate, t1 = double(start + window) / w.rate;
    if (!out.empty() && t0 - out.back().end < bridge) out.back().end = t1;
    else out.push_back({t0, t1});
  }
  return out;
}

inline double Power(const WavData& w, Segment s, double freq) {
  const std::size_t from = static_cast<std::size_t>(s.begin * w.rate);
  const std::size_t to = std::min(w.frames(), static_cast<std::size_t>(s.end * w.rate));
  const double k = 2.0 * std::cos(2.0 * M_PI * freq / w.rate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    double s0 = w.mono[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

inline double StrongestOf(const WavData& w, Segment s, std::initializer_list<double> freqs) {
  double best = 0, bestPower = -1;
  for (double f : freqs) {
    double p = Power(w, s, f);
    if (p > bestPower) bestPower = p, best = f;
  }
  return best;
}

// Windows of 50 ms louder than `threshold` (RMS), each named by the strongest of `freqs`;
// windows of one frequency form a run, across quiet stretches shorter than 0.15 s, and
// runs shorter than `shortest` seconds (a change of song caught in one window) are left out.
inline std::vector<PitchRun> PitchRuns(const WavData& w, std::initializer_list<double> freqs, double threshold,
                                       double shortest = 0.2) {
  struct Building {
    PitchRun run;
    double energy = 0;
    int windows = 0;
  };
  std::vector<Building> runs;
  const double window = 0.05;
  for (double t = 0; (t + window) * w.rate <= double(w.frames()); t += window) {
    const Segment s{t, t + window};
    const std::size_t from = static_cast<std::size_t>(s.begin * w.rate), to = static_cast<std::size_t>(s.end * w.rate);
    double energy = 0;
    for (std::size_t i = from; i < to; ++i) energy += double(w.mono[i]) * w.mono[i];
    energy /= double(to - from);
    if (std::sqrt(energy) < threshold) continue;
    const double f = StrongestOf(w, s, freqs);
    if (runs.empty() || runs.back().run.frequency != f || s.begin - runs.back().run.span.end > 0.15) {
      runs.push_back({{f, s, 0}, 0, 0});
    }
    runs.back().run.span.end = s.end;
    runs.back().energy += energy;
    ++runs.back().windows;
  }
  std::vector<Building> kept;
  for (const Building& b : runs) {
    if (b.run.span.end - b.run.span.begin < shortest) continue;
    const bool joins = !kept.empty() && kept.back().run.frequency == b.run.frequency &&
                       b.run.span.begin - kept.back().run.span.end < 0.15;
    if (!joins) {
      kept.push_back(b);
      continue;
    }
    kept.back().run.span.end = b.run.span.end;
    kept.back().energy += b.energy;
    kept.back().windows += b.windows;
  }
  std::vector<PitchRun> out;
  for (Building& b : kept) {
    b.run.rms = std::sqrt(b.energy / b.windows);
    out.push_back(b.run);
  }
  return out;
}

}  // namespace lyran::test
