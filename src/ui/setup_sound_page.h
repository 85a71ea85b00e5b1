// The setup dialog's sound source page "音源": the SoundFont the synth plays with (name,
// path, size, presets), the GM SoundFonts installed on the system and the file dialog to
// choose another, which the device loads and takes at the next song, and the reverb and
// chorus switch. A choice becomes the SNDFONT setting once the device has loaded it; a
// file that cannot be one is refused with a message and changes nothing. Beside the
// synth, the songs can go to a MIDI port instead (the MIDIOUT setting): the ports are
// read afresh each time the page is shown, and the choice is heard from the next song.
// UI thread only.
#pragma once

#include <QStringList>

#include "player/midi_output_choice.h"
#include "player/sound_source.h"
#include "ui/setting_bindings.h"
#include "ui/setup_context.h"
#include "ui/setup_section.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace lyran {

class SoundSourcePage : public SetupPage {
  Q_OBJECT
 public:
  // Where Debian and other distributions install SoundFonts.
  static const QStringList kInstalledDirs;

  SoundSourcePage(SetupContext& ctx, SoundSource& source, QWidget* window,
                  const QStringList& installedDirs = kInstalledDirs, MidiOutputChoice* outputs = nullptr);
  ~SoundSourcePage() override;

  QString Caption() const override { return QStringLiteral("音源"); }
  void Fill(FillStep step) override;
  void ApplyListFont(const QFont& font) override;
  void PageShown() override;

  // The .sf2 and .sf3 files of `dirs`, each file once (a link to one listed is left out),
  // sorted by name within each directory.
  static QStringList FindInstalled(const QStringList& dirs);

  void InstalledListBoxClick(QListWidgetItem* item);
  void RefSoundFontBitBtnClick();
  // The output box's choice: the synth (index 0) or a port.
  void MidiOutComboBoxChange(int index);
  // Checks that the path can be kept in the settings, then asks the device to load it.
  void ChooseSoundFont(const QString& path);

  QLineEdit* SoundFontEdit;
  QLabel* SoundFontPanel;
  QLabel* SwitchPanel;
  QListWidget* InstalledListBox;
  QPushButton* RefSoundFontBitBtn;
  QCheckBox* EffectsCheckBox;
  QLabel* EnvNoteLabel;
  QComboBox* MidiOutComboBox = nullptr;
  QLabel* MidiOutPanel = nullptr;

 private:
  void SoundFontLoaded(const SoundFontOutcome& outcome);
  void ShowSoundFont();
  void ListInstalled();
  void ListMidiOutputs();
  void Refuse(const QString& path, const QString& reason);

  SetupContext& ctx_;
  SoundSource& source_;
  MidiOutputChoice* outputs_;
  QWidget* window_;
  QStringList installedDirs_;
  SettingBindings bindings_;
};

}  // namespace lyran
