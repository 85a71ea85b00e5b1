// How the embedded synth is set up: which SoundFont, which audio output. The program
// takes it from its environment (LYRAN95_SOUNDFONT, LYRAN95_AUDIO_DRIVER,
// LYRAN95_AUDIO_FILE); tests build it by hand. Any thread.
#pragma once

#include <string>

namespace lyran {

struct DeviceConfig {
  enum class Output {
    Driver,    // a FluidSynth audio driver: the desktop's sound
    WavFile,   // our WAV writer, in real time
    Pull,      // nothing is rendered unless the owner pulls (tests, benchmarks)
  };

  std::string soundFont;     // UTF-8 path; empty: the first Debian GM SoundFont found
  Output output = Output::Driver;
  std::string audioDriver;   // FluidSynth driver name; empty: FluidSynth's choice
  std::string audioFile;     // UTF-8 path of the WAV file for Output::WavFile
  bool effects = true;       // reverb and chorus

  static DeviceConfig FromEnvironment();
};

// The SoundFont to load for `configured` (the LYRAN95_SOUNDFONT value, may be empty):
// itself when set, else the first Debian GM SoundFont that exists, else empty.
std::string ChooseSoundFont(const std::string& configured);

}  // namespace lyran
