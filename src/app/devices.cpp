#include "app/devices.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "app/sound_route.h"
#include "core/cp932.h"
#include "core/file_system.h"
#include "core/settings_file.h"
#include "platform/device_config.h"
#include "platform/fluid_sequencer.h"

namespace lyran {

Devices::Devices() = default;
Devices::~Devices() = default;
Devices::Devices(Devices&&) noexcept = default;
Devices& Devices::operator=(Devices&&) noexcept = default;

Devices MakeDevices(const std::string& cp932ProgramDir, std::function<void(const std::string&)> tell) {
  DeviceConfig config = DeviceConfig::FromEnvironment();
  // The sound source page's settings, taken from LYRAN95.INI ahead of the main window's
  // reading of it, so that the SoundFont starts loading at once.
  AppState ini;
  ini.ProgramDir = cp932ProgramDir;
  ReadSettingsFile(ini);
  if (config.soundFont.empty() && !ini.settings.SNDFONT.empty()) {
    config.soundFont = FsPath(ini.settings.SNDFONT).string();
  }
  config.effects = ini.settings.EFFECTS == 1;
  if (config.output == DeviceConfig::Output::WavFile && config.audioFile.empty()) {
    config.audioFile = Cp932ToUtf8(cp932ProgramDir) + "lyran95.wav";
  }
  std::string midiOut = Cp932ToUtf8(ini.settings.MIDIOUT);
  if (qEnvironmentVariableIsSet("LYRAN95_MIDI_OUT")) midiOut = qEnvironmentVariable("LYRAN95_MIDI_OUT").toStdString();
  // Notices come from the audio thread; they run on the UI thread in posting order.
  auto post = [](std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
  };
  Devices devices;
  devices.sequencer = std::make_unique<FluidSequencer>(config, post);
  devices.route = std::make_unique<SoundRoute>(*devices.sequencer, midiOut, post,
                                               [post, tell = std::move(tell)](const std::string& text) {
                                                 post([tell, text] { tell(text); });
                                               });
  return devices;
}

}  // namespace lyran
