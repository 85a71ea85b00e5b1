// How the embedded synth is set up: which SoundFont, which audio output, how large the
// output's buffers are. The program takes it from its environment (LYRAN95_SOUNDFONT,
// LYRAN95_AUDIO_DRIVER, LYRAN95_AUDIO_FILE, LYRAN95_AUDIO_BUFFER); tests build it by hand.
// Any thread.
#pragma once

#include <string>

namespace lyran {

struct DeviceConfig {
  enum class Output {
    Driver,    // a FluidSynth audio driver: the desktop's sound
    WavFile,   // our WAV writer, in real time
    Pull,      // nothing is rendered unless the owner pulls (tests, benchmarks)
  };

  // A background-music player's buffers, not an instrument's: the sound server (our own
  // PulseAudio client asks it to) and ALSA keep both periods ahead, 186 ms, and ask for
  // one period at a time. With every core busy neither runs dry (46 ms periods still did
  // through FluidSynth's PulseAudio driver), Pause and Stop take effect within that time,
  // and the output wakes 11 times a second instead of 690.
  static constexpr int kPeriodSize = 4096;
  static constexpr int kPeriods = 2;

  std::string soundFont;     // UTF-8 path; empty: the first Debian GM SoundFont found
  Output output = Output::Driver;
  std::string audioDriver;   // "pulseaudio" (our own client) or a FluidSynth driver name; empty: the desktop's
  std::string audioFile;     // UTF-8 path of the WAV file for Output::WavFile
  int periodSize = kPeriodSize;   // frames of one driver period
  int periods = kPeriods;         // periods of the driver's buffer
  std::string bufferError;   // why LYRAN95_AUDIO_BUFFER cannot be used; the driver then fails to start
  bool effects = true;       // reverb and chorus

  static DeviceConfig FromEnvironment();
};

// Reads "SIZE" or "SIZExCOUNT" (LYRAN95_AUDIO_BUFFER: frames of a period, number of
// periods) into `config`; an unusable text leaves the sizes and sets bufferError.
void ReadAudioBuffer(const std::string& text, DeviceConfig& config);

// The SoundFont to load for `configured` (the LYRAN95_SOUNDFONT value, may be empty):
// itself when set, else the first Debian GM SoundFont that exists, else empty.
std::string ChooseSoundFont(const std::string& configured);

}  // namespace lyran
