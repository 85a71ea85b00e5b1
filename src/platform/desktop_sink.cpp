/*
 * Chooses where the sound goes and falls back from one output to the next. MakeDesktopSink builds
 * a single sink for a named driver, or a DesktopSink over PulseAudio and ALSA when none is named.
 * Start moves the sink that opened to the front of choices_, and Stop, Restart and Running then
 * speak to the front one alone. names_ is not reordered, so the error text lists the drivers in
 * their first order.
 */
#include "platform/desktop_sink.h"

#include <algorithm>

#include "platform/device_config.h"
#include "platform/fluid_driver_sink.h"
#include "platform/pulse_sink.h"
#include "player/sequencer_device.h"

namespace lyran {

std::string NoOutputText(const std::vector<std::string>& tried) {
  std::string names;
  if (tried.empty()) {
    names = "FluidSynth の既定のオーディオドライバを";
  } else if (tried.size() == 1) {
    names = "オーディオドライバ「" + tried.front() + "」を";
  } else {
    names = "オーディオドライバ";
    for (const std::string& driver : tried) names += "「" + driver + "」も";
  }
  return "音声を出力できません: " + names +
         "開けませんでした。\n環境変数 LYRAN95_AUDIO_DRIVER に使える FluidSynth のドライバ"
         "（pipewire, pulseaudio, alsa, jack ...）を指定するか、file を指定して "
         "LYRAN95_AUDIO_FILE に書き出す WAV ファイルを指定してください。";
}

// The list must not be empty, since Stop, Restart and Running read its front. The names are copied
// from the member because the parameter has been moved from.
DesktopSink::DesktopSink(std::vector<Choice> choices) : choices_(std::move(choices)) {
  for (const Choice& choice : choices_) names_.push_back(choice.name);
}

void DesktopSink::Start() {
  if (Running()) return;
  // Only a DeviceError leads on to the next choice. If C opens in A, B, C, the order becomes C, A,
  // B; the loop returns right after that move and does not use the iterator again.
  for (auto it = choices_.begin(); it != choices_.end(); ++it) {
    try {
      it->sink->Start();
    } catch (const DeviceError&) {
      continue;
    }
    // The next output opens through the one that answered, without asking the others again.
    std::rotate(choices_.begin(), it, it + 1);
    return;
  }
  throw DeviceError(NoOutputText(names_));
}

void DesktopSink::Interrupt() {
  for (Choice& choice : choices_) choice.sink->Interrupt();
}

void DesktopSink::SetTitle(const std::string& utf8Title) {
  for (Choice& choice : choices_) choice.sink->SetTitle(utf8Title);
}

std::unique_ptr<AudioSink> MakeDesktopSink(const DeviceConfig& config, fluid_settings_t* settings, int sampleRate,
                                           RenderSource& source) {
  // A buffer that cannot be used opens nothing, and Start says why.
  if (!config.bufferError.empty()) {
    return std::make_unique<FluidDriverSink>(settings, source, config.audioDriver, config.bufferError);
  }
  auto pulse = [&] {
    // With the default sizes this passes 4096 * 2 = 8192 frames for the whole buffer and 4096 for
    // one period.
    return std::make_unique<PulseSink>(source, sampleRate, config.periodSize * config.periods, config.periodSize);
  };
  if (config.audioDriver == "pulseaudio") return pulse();
  if (!config.audioDriver.empty()) return std::make_unique<FluidDriverSink>(settings, source, config.audioDriver);
  std::vector<DesktopSink::Choice> choices;
  choices.push_back({"pulseaudio", pulse()});
  choices.push_back({"alsa", std::make_unique<FluidDriverSink>(settings, source, "alsa")});
  return std::make_unique<DesktopSink>(std::move(choices));
}

}  // namespace lyran
