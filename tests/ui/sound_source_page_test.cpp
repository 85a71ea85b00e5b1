// The setup dialog's sound source page offscreen, with the real device on TimGM6mb:
// the installed SoundFonts listed, a choice from the list or the file dialog taken by the
// device and saved with the settings, and every file that is no SoundFont refused with a
// message that leaves the sound and the setting as they were.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "core/settings_file.h"
#include "platform/fluid_sequencer.h"
#include "support/fakes.h"
#include "support/file_dialog.h"
#include "support/qt_helpers.h"
#include "ui/open_dialog.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_sound_page.h"

using namespace lyran;
using test::Find;

namespace {

// Both files are read from the disk as they are, so they have to be installed at exactly these
// paths; without kFluid, Installed(kFluid) gives null and the tests that click it have nothing to
// click.
const QString kTim = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
const QString kFluid = QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");

// The device gets kTim from its own config, not from the settings: Shown() gives kTim while
// SNDFONT is still empty.
DeviceConfig PulledTim() {
  DeviceConfig config;
  config.soundFont = kTim.toStdString();
  config.output = DeviceConfig::Output::Pull;
  return config;
}

// The system's MIDI ports as a test sets them, and the choice made of them.
class FakeOutputs final : public MidiOutputChoice {
 public:
  MidiOutputPorts Ports() override {
    ++reads;
    return ports;
  }
  std::string Chosen() const override { return chosen; }
  void Choose(const std::string& name) override { chosen = name; }
  std::string Playing() const override { return playing; }

  MidiOutputPorts ports;
  std::string chosen, playing;
  int reads = 0;
};

// The dialog as the program builds it, on the real device, showing the sound source page.
struct Page {
  // The device's callbacks are posted to the application's event loop instead of being run in
  // place. What follows from a choice arrives only while events are processed, so the tests wait
  // for it with QTRY_COMPARE.
  explicit Page(MidiOutputChoice* outputs = nullptr)
      : device(PulledTim(), [](std::function<void()> fn) {
          QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
        }) {
    // The slash is needed because the INI path is made by plain joining, ProgramDir +
    // "LYRAN95.INI".
    w.st.ProgramDir = home.path().toStdString() + "/";
    dlg = std::make_unique<TSetUpDlg>(w.st, w.volume, w.main, w.directories, open);
    dlg->AddSoundSourcePage(device, outputs);
    dlg->FormCreate();
    dlg->SetUpBitBtnClick();
    dlg->LyranSet->setCurrentWidget(dlg->SoundPage);
  }
  template <typename T = QWidget>
  T* Get(const char* name) const {
    return Find<T>(dlg.get(), name);
  }
  QString Shown() const { return Get<QLineEdit>("SoundFontEdit")->text(); }
  // Compares the full path kept under Qt::UserRole, not the row's text. Null means that the path
  // is not listed, and Click needs a real item.
  QListWidgetItem* Installed(const QString& path) const {
    auto* list = Get<QListWidget>("InstalledListBox");
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toString() == path) return list->item(i);
    return nullptr;
  }
  // visualItemRect is in the viewport's coordinates, and the viewport is what gets a list's mouse
  // events.
  void Click(QListWidgetItem* item) const {
    auto* list = Get<QListWidget>("InstalledListBox");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }
  std::string Ini() const {
    std::ifstream in(w.st.ProgramDir + "LYRAN95.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  QTemporaryDir home;
  test::FakeWorld w;
  OpenDialog open;
  FluidSequencer device;
  // Declared last and so destroyed first, while the state, the open dialog and the device it was
  // built from still exist.
  std::unique_ptr<TSetUpDlg> dlg;
};

using test::WhenFileDialogShows;

// A failing QVERIFY leaves its function with a bare return, so it fits a void helper like this one
// but not ReadFile, which reports a failed open as an empty array.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace

class SoundSourcePageTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheSoundFontInUseAndTheInstalledOnes();
  void installedListHoldsEachSoundFontOnce();
  void aChoiceIsTakenSavedAndReadBack();
  void theFileDialogChoosesToo();
  void aChoiceWhileASongPlaysWaitsForTheNextSong();
  void aFileThatIsNoSoundFontIsRefused();
  void aMidiPortIsChosenFromTheSystemsPortsAndSaved();
};

void SoundSourcePageTest::showsTheSoundFontInUseAndTheInstalledOnes() {
  Page p;
  QCOMPARE(p.dlg->LyranSet->tabText(p.dlg->LyranSet->count() - 1), QStringLiteral("音源"));
  QCOMPARE(p.Shown(), kTim);
  const QString facts = p.Get<QLabel>("SoundFontPanel")->text();
  QVERIFY2(facts.contains(QStringLiteral("TimGM6mb.sf2")) && facts.contains(QStringLiteral("136 音色")) &&
               facts.contains(QStringLiteral("MB")),
           qPrintable(facts));
  QVERIFY(p.Installed(kTim));
  QVERIFY(p.Installed(kFluid));
  QVERIFY(p.Get<QCheckBox>("EffectsCheckBox")->isChecked());
  QVERIFY(!p.Get<QListWidget>("InstalledListBox")->toolTip().isEmpty());  // USEHNT2 is 1
  p.w.st.settings.USEHNT2 = 0;
  p.dlg->SetHintsShown(false);
  QVERIFY(p.Get<QPushButton>("RefSoundFontBitBtn")->toolTip().isEmpty());
}

void SoundSourcePageTest::installedListHoldsEachSoundFontOnce() {
  QTemporaryDir dir;
  // Four bytes are enough: the search is expected to list these two by name, without loading them
  // as SoundFonts.
  WriteFile(dir.filePath("b.sf2"), "RIFF");
  WriteFile(dir.filePath("A.SF3"), "RIFF");
  WriteFile(dir.filePath("notes.txt"), "text");
  QFile::link(dir.filePath("b.sf2"), dir.filePath("default.sf2"));
  QDir(dir.path()).mkdir(QStringLiteral("folder.sf2"));
  // A missing directory must not keep the others from being listed. The temporary directory's
  // entries are expected in front; after them comes whatever the machine has installed, so those
  // are looked up by path.
  const QStringList found = SoundSourcePage::FindInstalled({dir.path(), QStringLiteral("/usr/share/sounds/sf2"),
                                                            QStringLiteral("/nonexistent")});
  QCOMPARE(found.mid(0, 2), QStringList({dir.filePath("A.SF3"), dir.filePath("b.sf2")}));
  QCOMPARE(found.count(kFluid), 1);
  QCOMPARE(found.count(kTim), 1);
  // Debian's default-GM.sf2 is a link to one of these two.
  QVERIFY(!found.contains(QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2")));
}

void SoundSourcePageTest::aChoiceIsTakenSavedAndReadBack() {
  Page p;
  p.Click(p.Installed(kFluid));
  QTRY_COMPARE(p.w.st.settings.SNDFONT, kFluid.toStdString());  // nothing plays: at once
  QCOMPARE(p.Shown(), kFluid);
  QVERIFY(p.Get<QLabel>("SoundFontPanel")->text().contains(QStringLiteral("189 音色")));
  QVERIFY(p.Get<QLabel>("SwitchPanel")->text().isEmpty());
  p.Get<QCheckBox>("EffectsCheckBox")->click();
  QCOMPARE(p.w.st.settings.EFFECTS, uint8_t(0));

  if (const QByteArray shot = qgetenv("LYRAN95_SCREENSHOT"); !shot.isEmpty()) {
    p.dlg->grab().save(QString::fromLocal8Bit(shot));
  }
  // The save reports inside the click, so the object that records its box has to exist before it.
  test::MessageBoxAnswerer boxes;
  p.Get<QPushButton>("SaveBitBtn")->click();
  QCOMPARE(boxes.texts.size(), 1);
  const std::string ini = p.Ini();
  // The search text fixes the order as well as the values: SNDFONT directly after VIWFRNT, then
  // EFFECTS, each line ending in \r\n.
  QVERIFY2(ini.find("VIWFRNT=0\r\nSNDFONT=" + kFluid.toStdString() + "\r\nEFFECTS=0\r\n") != std::string::npos,
           ini.c_str());
  // A new state knows nothing of the choice, so the values can have come only from the file.
  // ProgramDir is set first, as it says where to read.
  AppState back;
  back.ProgramDir = p.w.st.ProgramDir;
  ReadSettingsFile(back);
  QCOMPARE(back.settings.SNDFONT, kFluid.toStdString());
  QCOMPARE(back.settings.EFFECTS, uint8_t(0));
}

void SoundSourcePageTest::theFileDialogChoosesToo() {
  Page p;
  QString title;
  // Set up before the click, because the dialog opens and is answered within it. The title is
  // compared afterwards, since a failing QCOMPARE in here would leave only the lambda, with the
  // dialog still open.
  WhenFileDialogShows([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    // These are the object names inside Qt's own file dialog; a native dialog would not have them.
    Find<QLineEdit>(dialog, "fileNameEdit")->setText(kFluid);
    Find<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Open)->click();
  });
  p.Get<QPushButton>("RefSoundFontBitBtn")->click();
  QCOMPARE(title, QStringLiteral("SoundFontを選択してください"));
  QTRY_COMPARE(p.Shown(), kFluid);
  QCOMPARE(p.w.st.settings.SNDFONT, kFluid.toStdString());
}

void SoundSourcePageTest::aChoiceWhileASongPlaysWaitsForTheNextSong() {
  Page p;
  QTemporaryDir dir;
  // A whole song in 35 bytes: the 14-byte header gives format 0, one track and 0x01E0 = 480 ticks
  // a quarter; the track's 0x0D = 13 bytes hold note 60 on, its end after 83 60 = 3 * 128 + 96 =
  // 480 ticks, and the end of track. The length is passed because a C string would stop at the
  // first zero byte.
  const QByteArray song("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0\x0D\0\x90\x3C\x64\x83\x60\x80\x3C\0\0\xFF\x2F\0",
                        35);
  WriteFile(dir.filePath("song.mid"), song);
  p.device.SetFileName(dir.filePath("song.mid").toStdString());
  p.device.Open();
  p.device.Play();
  p.Click(p.Installed(kFluid));
  // The setting does not wait for the song to end, while Shown() still names the SoundFont in use.
  QTRY_COMPARE(p.w.st.settings.SNDFONT, kFluid.toStdString());
  QCOMPARE(p.Shown(), kTim);
  QCOMPARE(p.Get<QLabel>("SwitchPanel")->text(), QStringLiteral("次の曲から切り替わります: FluidR3_GM.sf2"));
  if (const QByteArray shot = qgetenv("LYRAN95_SCREENSHOT_WAITING"); !shot.isEmpty()) {
    p.dlg->grab().save(QString::fromLocal8Bit(shot));
  }
  // Closing and opening again, even with the same file name, counts as the next song, so the
  // waiting SoundFont comes in here.
  p.device.Close();
  p.device.Open();  // the next song
  QTRY_COMPARE(p.Shown(), kFluid);
  QVERIFY(p.Get<QLabel>("SwitchPanel")->text().isEmpty());
  p.device.Close();
}

void SoundSourcePageTest::aFileThatIsNoSoundFontIsRefused() {
  QTemporaryDir dir;
  const QByteArray tim = ReadFile(kTim);
  QByteArray scrambled = tim;
  // Starting at 12 leaves the RIFF tag, the size and the form type whole, so the head still looks
  // like a SoundFont. The step of 7 reaches each place in a four-byte group: offsets 12, 19, 26
  // and 33 fall on bytes 0, 3, 2 and 1.
  for (int i = 12; i < scrambled.size(); i += 7) scrambled[i] = char(0xA5);
  WriteFile(dir.filePath("song.sf2"), QByteArray("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14));
  WriteFile(dir.filePath("empty.sf2"), "");
  // The header still declares the full size, of which only the first third is there.
  WriteFile(dir.filePath("cut.sf2"), tim.left(tim.size() / 3));
  WriteFile(dir.filePath("scrambled.sf2"), scrambled);
  QDir(dir.path()).mkdir(QStringLiteral("folder.sf2"));
  WriteFile(dir.filePath(QStringLiteral("音色\u00e9.sf2")), tim);  // é has no Shift-JIS form
  struct Row {
    QString file;
    QString says;
  } rows[] = {
      {"song.sf2", "MIDI"},
      {"empty.sf2", QStringLiteral("空です")},
      {"cut.sf2", QStringLiteral("途中で切れています")},
      {"folder.sf2", QStringLiteral("フォルダです")},
      {"gone.sf2", QStringLiteral("ありません")},
      {"scrambled.sf2", QStringLiteral("壊れている")},
      {QStringLiteral("音色\u00e9.sf2"), "Shift-JIS"},
  };
  // One dialog takes all the refusals in turn, so a trace left by one would show in the checks of
  // the next row.
  Page p;
  for (const Row& row : rows) {
    const QString path = dir.filePath(row.file);
    test::MessageBoxAnswerer boxes;
    // Calling the page directly goes round the list and the file dialog, so a folder and a missing
    // file reach it too.
    p.dlg->SoundPage->ChooseSoundFont(path);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QString text = boxes.texts[0];
    text.remove(QChar(0x200B));  // the box lets long paths break after each "/"
    QVERIFY2(text.contains(row.says) && text.contains(path), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("音源は元のままです")));
    // Empty, not kTim: a refusal does not write even the SoundFont in use into the setting.
    QCOMPARE(p.w.st.settings.SNDFONT, std::string());
    QCOMPARE(p.Shown(), kTim);
    QVERIFY(p.Get<QLabel>("SwitchPanel")->text().isEmpty());
  }
}

// The ports are read each time the page is shown; a kind that cannot be read says why; a
// port chosen is heard from the next song and saved as MIDIOUT after the other two lines.
void SoundSourcePageTest::aMidiPortIsChosenFromTheSystemsPortsAndSaved() {
  FakeOutputs outputs;
  // The first of each pair is the name that is stored, the second the label for the box.
  outputs.ports.ports = {{"jack:fluidsynth:midi_00", "JACK  fluidsynth:midi_00"},
                         {"jack:Hydrogen:midi_in", "JACK  Hydrogen:midi_in"}};
  outputs.ports.problems = {"ALSA シーケンサを開けません: No such file or directory",
                            "JACK サーバに接続できません（動いていません）"};
  Page p(&outputs);
  p.dlg->show();
  auto* box = p.Get<QComboBox>("MidiOutComboBox");
  QCOMPARE(box->count(), 3);
  QCOMPARE(box->itemText(0), QStringLiteral("内蔵シンセ"));
  QCOMPARE(box->currentIndex(), 0);
  QVERIFY(p.Get<QLabel>("MidiOutPanel")->text().contains(QStringLiteral("ALSA シーケンサを開けません: No such file")));

  const int reads = outputs.reads;
  p.dlg->LyranSet->setCurrentIndex(0);
  p.dlg->LyranSet->setCurrentWidget(p.dlg->SoundPage);
  QCOMPARE(outputs.reads, reads + 1);  // afresh

  // Setting the index in code does not send activated, which Qt keeps for a choice by the user, so
  // it is emitted by hand.
  box->setCurrentIndex(1);
  emit box->activated(1);
  QCOMPARE(outputs.chosen, std::string("jack:fluidsynth:midi_00"));
  QCOMPARE(p.w.st.settings.MIDIOUT, std::string("jack:fluidsynth:midi_00"));
  QVERIFY(p.Get<QLabel>("MidiOutPanel")->text().contains(QStringLiteral("次の曲から切り替わります")));
  if (const QByteArray shot = qgetenv("LYRAN95_SCREENSHOT"); !shot.isEmpty()) {
    p.dlg->grab().save(QString::fromLocal8Bit(shot));
  }
  // The page keeps its size with the box and its three lines in it.
  QCOMPARE(p.dlg->size(), p.dlg->minimumSize().expandedTo(p.dlg->size()));
  QVERIFY(box->isVisible() && box->height() >= box->sizeHint().height());
  auto* panel = p.Get<QLabel>("MidiOutPanel");
  // Three lines: the two problems and the notice of the switch.
  QVERIFY(panel->height() >= 3 * panel->fontMetrics().lineSpacing());
  QVERIFY(panel->mapTo(p.dlg.get(), panel->rect().bottomLeft()).y() < p.dlg->height());

  // A saved port that is not there now stays the choice, marked.
  outputs.ports.ports.clear();
  p.dlg->LyranSet->setCurrentIndex(0);
  p.dlg->LyranSet->setCurrentWidget(p.dlg->SoundPage);
  // The built-in synth and the missing port, which keeps its entry, so that the save below still
  // writes its name.
  QCOMPARE(box->count(), 2);
  QCOMPARE(box->currentIndex(), 1);
  QVERIFY(box->currentText().contains(QStringLiteral("見つかりません")));

  test::MessageBoxAnswerer boxes;
  p.Get<QPushButton>("SaveBitBtn")->click();
  const std::string ini = p.Ini();
  QVERIFY2(ini.find("\r\nEFFECTS=1\r\nMIDIOUT=jack:fluidsynth:midi_00\r\n") != std::string::npos, ini.c_str());
  // The built-in synth is stored as the empty name.
  box->setCurrentIndex(0);
  emit box->activated(0);
  QCOMPARE(outputs.chosen, std::string());
  QCOMPARE(p.w.st.settings.MIDIOUT, std::string());
}

QTEST_MAIN(SoundSourcePageTest)
#include "sound_source_page_test.moc"
