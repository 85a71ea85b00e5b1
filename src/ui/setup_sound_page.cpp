/*
 * Lets the user pick the SoundFont, switch the effects and, when an outputs object was passed in,
 * choose a MIDI port. A SoundFont picked in the list or in the file dialog goes through
 * ChooseSoundFont to the source, and the result comes back through the handler set in the
 * constructor; SNDFONT is written there, or at once when the file picked is already in use. A port
 * choice is checked, passed on and written to MIDIOUT in one go. The lists and labels are redrawn
 * from the source, the outputs and the directories after each change and whenever the page is
 * shown.
 */
#include "ui/setup_sound_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

#include "core/cp932.h"
#include "player/sequencer_device.h"
#include "ui/error_guard.h"
#include "ui/open_dialog.h"
#include "ui/qt_text.h"
#include "ui/setup_widgets.h"

namespace lyran {
namespace {

// A settings line holds at most 247 bytes of value.
constexpr int kMaxPathBytes = 247;

// Kilobytes are rounded up, so a file of 1 byte reads 1 KB and not 0 KB, and 1025 bytes read 2 KB.
// From 1024 * 1024 bytes on, one decimal is kept: 1572864 bytes read 1.5 MB.
QString SizeText(std::uintmax_t bytes) {
  if (bytes >= 1024 * 1024) return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
  return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

}  // namespace

// The order counts: a file that both directories reach is listed by FindInstalled under the first
// one only.
const QStringList SoundSourcePage::kInstalledDirs = {QStringLiteral("/usr/share/sounds/sf2"),
                                                     QStringLiteral("/usr/share/soundfonts")};

// source must outlive the page, since the destructor still calls it. outputs may be null: then the
// MIDI box is not built, its two pointers stay null, and the port methods return at once. window
// is what the error boxes and the file dialog get as their parent.
SoundSourcePage::SoundSourcePage(SetupContext& ctx, SoundSource& source, QWidget* window,
                                 const QStringList& installedDirs, MidiOutputChoice* outputs)
    : ctx_(ctx),
      source_(source),
      outputs_(outputs),
      window_(window),
      installedDirs_(installedDirs),
      bindings_(ctx.st.settings, window) {
  setObjectName(QStringLiteral("SoundSourcePage"));

  auto* current = new QGroupBox(QStringLiteral(" SoundFont "), this);
  SoundFontEdit = MakeEdit(current, "SoundFontEdit");
  // The text is read back as well as shown: RefSoundFontBitBtnClick takes the start directory from
  // it and ShowSoundFont the row to mark. Typing into it would mislead both.
  SoundFontEdit->setReadOnly(true);
  ctx_.hints.Add(SoundFontEdit, QStringLiteral("いま演奏に使っているSoundFontファイル"));
  SoundFontPanel = new QLabel(current);
  SoundFontPanel->setObjectName(QStringLiteral("SoundFontPanel"));
  SoundFontPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SwitchPanel = new QLabel(current);
  SwitchPanel->setObjectName(QStringLiteral("SwitchPanel"));
  SwitchPanel->setWordWrap(true);
  auto* currentGrid = new QGridLayout(current);
  currentGrid->setContentsMargins(6, 2, 6, 4);
  currentGrid->setVerticalSpacing(3);
  currentGrid->addWidget(SoundFontEdit, 0, 0);
  currentGrid->addWidget(SoundFontPanel, 1, 0);
  currentGrid->addWidget(SwitchPanel, 2, 0);

  auto* choice = new QGroupBox(QStringLiteral(" Installed SoundFonts "), this);
  InstalledListBox = new QListWidget(choice);
  InstalledListBox->setObjectName(QStringLiteral("InstalledListBox"));
  ctx_.hints.Add(InstalledListBox, QStringLiteral("システムに入っているSoundFontから選ぶ（次の曲から切り替わります）"));
  RefSoundFontBitBtn = MakeButton(choice, "RefSoundFontBitBtn", "参照", "SoundFontファイル(.sf2/.sf3)を選ぶ",
                                  ctx_.hints);
  auto* choiceGrid = new QGridLayout(choice);
  choiceGrid->setContentsMargins(6, 2, 6, 4);
  choiceGrid->addWidget(InstalledListBox, 0, 0, 2, 1);
  choiceGrid->addWidget(RefSoundFontBitBtn, 0, 1, Qt::AlignTop);

  auto* effects = new QGroupBox(QStringLiteral(" Effects "), this);
  EffectsCheckBox = MakeCheckBox(effects, "EffectsCheckBox", "リバーブとコーラスを使う",
                                 "残響(リバーブ)と広がり(コーラス)をかける", ctx_.hints);
  auto* effectsGrid = new QGridLayout(effects);
  effectsGrid->setContentsMargins(6, 2, 6, 4);
  effectsGrid->addWidget(EffectsCheckBox, 0, 0);

  QGroupBox* output = nullptr;
  if (outputs_) {
    output = new QGroupBox(QStringLiteral(" MIDI Output "), this);
    MidiOutComboBox = new QComboBox(output);
    MidiOutComboBox->setObjectName(QStringLiteral("MidiOutComboBox"));
    ctx_.hints.Add(MidiOutComboBox, QStringLiteral("曲を内蔵シンセで鳴らすか、ＭＩＤＩポート（音源モジュール、ソフトシンセ）へ送るか（次の曲から切り替わります）"));
    MidiOutPanel = new QLabel(output);
    MidiOutPanel->setObjectName(QStringLiteral("MidiOutPanel"));
    // Three lines at most (the switch to come, why ALSA's or JACK's ports are not
    // listed): their room is kept, and the SoundFont list above gives it up.
    MidiOutPanel->setMinimumHeight(3 * MidiOutPanel->fontMetrics().lineSpacing() + 2);
    auto* outputGrid = new QGridLayout(output);
    outputGrid->setContentsMargins(6, 2, 6, 4);
    outputGrid->setVerticalSpacing(3);
    outputGrid->addWidget(MidiOutComboBox, 0, 0);
    outputGrid->addWidget(MidiOutPanel, 1, 0);
    // activated comes only from the user's own choice, so ListMidiOutputs can clear and refill the
    // box without choosing a port.
    ConnectGuarded(MidiOutComboBox, &QComboBox::activated, window_, [this](int index) { MidiOutComboBoxChange(index); });
  }

  EnvNoteLabel = new QLabel(this);
  EnvNoteLabel->setObjectName(QStringLiteral("EnvNoteLabel"));
  EnvNoteLabel->setWordWrap(true);
  QStringList notes;
  if (!qEnvironmentVariable("LYRAN95_SOUNDFONT").isEmpty()) {
    notes << QStringLiteral("LYRAN95_SOUNDFONT が設定されているため、起動時はその音源を使います。");
  }
  // Here the variable counts as soon as it exists, even with an empty value; the SoundFont
  // variable above counts only when it holds text.
  if (outputs_ && qEnvironmentVariableIsSet("LYRAN95_MIDI_OUT")) {
    notes << QStringLiteral("LYRAN95_MIDI_OUT が設定されているため、起動時はその出力を使います。");
  }
  EnvNoteLabel->setText(notes.join('\n'));
  EnvNoteLabel->setVisible(!EnvNoteLabel->text().isEmpty());

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);
  grid->addWidget(current, 0, 0);
  grid->addWidget(choice, 1, 0);
  grid->addWidget(effects, 2, 0);
  if (output) grid->addWidget(output, 3, 0);
  grid->addWidget(EnvNoteLabel, 4, 0);
  // Spare height goes to row 1, the list of installed SoundFonts.
  grid->setRowStretch(1, 1);

  bindings_.CheckBox(FillStep::SoundSource, EffectsCheckBox, Field<&Settings::EFFECTS>(),
                     [this](bool on) { source_.SetEffects(on); });
  // A click and an activation (Enter or a double click, as the platform has it) both choose. One
  // double click can therefore arrive more than once; ChooseSoundFont returns early for a path
  // that is already the next one.
  auto chosen = [this](QListWidgetItem* item) { InstalledListBoxClick(item); };
  ConnectGuarded(InstalledListBox, &QListWidget::itemClicked, window_, chosen);
  ConnectGuarded(InstalledListBox, &QListWidget::itemActivated, window_, chosen);
  ConnectGuarded(RefSoundFontBitBtn, &QPushButton::clicked, window_, [this] { RefSoundFontBitBtnClick(); });
  // Set last, when the labels and the list that SoundFontLoaded writes to exist.
  source_.SetSoundFontHandler([this](const SoundFontOutcome& outcome) {
    Guarded(window_, [&] { SoundFontLoaded(outcome); });
  });
  // The installed SoundFonts are looked for when the dialog is filled, not at start.
}

// The device outlives the dialog: no outcome may reach a page that is gone.
SoundSourcePage::~SoundSourcePage() { source_.SetSoundFontHandler({}); }

void SoundSourcePage::Fill(FillStep step) {
  bindings_.Fill(step);
  if (step != FillStep::SoundSource) return;
  // The list must be filled before ShowSoundFont marks a row in it; the other way round, clearing
  // the list would lose the mark.
  ListInstalled();
  ShowSoundFont();
  ListMidiOutputs();
}

void SoundSourcePage::ApplyListFont(const QFont& font) {
  SoundFontEdit->setFont(font);
  InstalledListBox->setFont(font);
}

// Files and ports may have come or gone while another page was in front, so all is read again, in
// the same order as in Fill.
void SoundSourcePage::PageShown() {
  ListInstalled();
  ShowSoundFont();
  ListMidiOutputs();
}

// The synth first, then the system's ports as they are now; a chosen port that is not
// there stays in the list, marked, so that the choice shows.
void SoundSourcePage::ListMidiOutputs() {
  if (!outputs_) return;
  const MidiOutputPorts found = outputs_->Ports();
  const QString chosen = QString::fromStdString(outputs_->Chosen());
  MidiOutComboBox->clear();
  // The synth's item carries an empty name, which is also how Chosen() stands for it here, so
  // findData and MidiOutComboBoxChange need no special case for row 0.
  MidiOutComboBox->addItem(QStringLiteral("内蔵シンセ"), QString());
  bool listed = chosen.isEmpty();
  for (const MidiOutputPort& port : found.ports) {
    const QString name = QString::fromStdString(port.name);
    MidiOutComboBox->addItem(QString::fromStdString(port.label), name);
    listed = listed || name == chosen;
  }
  // The item's data is the bare name without the mark, so picking this row again chooses the same
  // port.
  if (!listed) MidiOutComboBox->addItem(chosen + QStringLiteral("（見つかりません）"), chosen);
  MidiOutComboBox->setCurrentIndex(std::max(0, MidiOutComboBox->findData(chosen)));
  QStringList lines;
  for (const std::string& problem : found.problems) lines << QString::fromStdString(problem);
  const QString playing = QString::fromStdString(outputs_->Playing());
  // The line compares the output in use with the one chosen: with port A chosen and the synth
  // still playing it is shown, with A in both it is not. It goes above the problems.
  if (playing != chosen && !(chosen.isEmpty() && playing.isEmpty())) lines.prepend(QStringLiteral("次の曲から切り替わります"));
  MidiOutPanel->setText(lines.join('\n'));
}

// The name is checked before anything changes. One that CP932 cannot write, or that is longer than
// a settings line holds, is neither chosen nor stored, so the output chosen and the one saved stay
// the same.
void SoundSourcePage::MidiOutComboBoxChange(int index) {
  if (!outputs_ || index < 0) return;
  const std::string name = MidiOutComboBox->itemData(index).toString().toStdString();
  const std::optional<std::string> cp932 = Utf8ToCp932(name);
  if (!cp932 || int(cp932->size()) > kMaxPathBytes) {
    // The box already shows the refused item; listing again sets it back to the port still chosen
    // before the message opens.
    ListMidiOutputs();
    return Refuse(QString::fromStdString(name), QStringLiteral("このポート名は設定に保存できません。"));
  }
  // Choose comes before the setting: should it throw, MIDIOUT keeps its old value.
  outputs_->Choose(name);
  ctx_.st.settings.MIDIOUT = *cp932;
  ListMidiOutputs();
}

// seen holds canonical paths across all the directories, while the result holds the paths as they
// were found. With a.sf2 and a link b.sf2 to it in one directory, only a.sf2 is returned. A
// directory that does not exist adds nothing.
QStringList SoundSourcePage::FindInstalled(const QStringList& dirs) {
  QStringList found;
  QSet<QString> seen;
  for (const QString& dir : dirs) {
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.sf3")},
                                                        QDir::Files | QDir::Readable, QDir::Name);
    // The real files first, so that a link (Debian's default-GM.sf2) gives way to its target.
    QFileInfoList ordered;
    for (const QFileInfo& f : files)
      if (!f.isSymLink()) ordered.append(f);
    for (const QFileInfo& f : files)
      if (f.isSymLink()) ordered.append(f);
    QStringList inDir;
    for (const QFileInfo& f : ordered) {
      const QString real = f.canonicalFilePath();
      // The canonical path is empty when the file does not exist, as with a link whose target is
      // gone; such an entry is dropped.
      if (real.isEmpty() || seen.contains(real)) continue;
      seen.insert(real);
      inDir.append(f.absoluteFilePath());
    }
    // Taking the files before the links broke the name order, so it is restored here, ignoring
    // case.
    inDir.sort(Qt::CaseInsensitive);
    found += inDir;
  }
  return found;
}

void SoundSourcePage::ListInstalled() {
  InstalledListBox->clear();
  for (const QString& path : FindInstalled(installedDirs_)) {
    auto* item = new QListWidgetItem(QFileInfo(path).fileName() + QStringLiteral("  (") +
                                         QFileInfo(path).absolutePath() + QStringLiteral(")"),
                                     InstalledListBox);
    // The full path travels with the item, because the visible text is only for reading:
    // InstalledListBoxClick passes this value on and ShowSoundFont compares it.
    item->setData(Qt::UserRole, path);
  }
}

void SoundSourcePage::InstalledListBoxClick(QListWidgetItem* item) {
  if (item) ChooseSoundFont(item->data(Qt::UserRole).toString());
}

void SoundSourcePage::RefSoundFontBitBtnClick() {
  const QString current = QFileInfo(SoundFontEdit->text()).absolutePath();
  // The dialog starts in the directory of the SoundFont in use. Its filter also offers all files,
  // so a file of another kind can be picked; that comes out when the source tries to load it.
  // Without a path from the dialog nothing changes.
  const std::optional<QString> path =
      ctx_.openDialog.Run(window_, QStringLiteral("SoundFontを選択してください"),
                          QStringLiteral("SoundFont(*.sf2;*.sf3)|*.sf2;*.sf3|ALL File(*.*)|*.*"),
                          SoundFontEdit->text().isEmpty() ? QString() : current);
  if (path) ChooseSoundFont(*path);
}

// Paths go to the source as CP932, the form the settings keep, so the conversion comes first. A
// new file is not written to SNDFONT here: SoundFontLoaded does that after the load, so a file
// that fails never replaces the old setting.
void SoundSourcePage::ChooseSoundFont(const QString& path) {
  const std::optional<std::string> cp932 = Utf8ToCp932(path.toStdString());
  if (!cp932) return Refuse(path, QStringLiteral("このファイル名は Shift-JIS で書けないため、設定に保存できません。"));
  // Bytes are counted, not characters. A full-width character takes two bytes in CP932, so a path
  // of 130 of them is 260 bytes and is refused.
  if (int(cp932->size()) > kMaxPathBytes) {
    return Refuse(path, QStringLiteral("パスが長すぎて設定に保存できません（%1 バイトまで）。").arg(kMaxPathBytes));
  }
  if (source_.NextSoundFont() == cp932) return;  // already on its way
  // This shortcut holds only while no switch is pending. If B is on its way and the user goes back
  // to A, which still plays, A has to be requested again, or B would come with the next song.
  if (!source_.NextSoundFont() && source_.CurrentSoundFont().path == *cp932) {
    ctx_.st.settings.SNDFONT = *cp932;  // the one in use, now chosen by name
    return ShowSoundFont();
  }
  // A DeviceError thrown by the request itself is reported here; a load that fails later is
  // reported by SoundFontLoaded. In both cases SNDFONT keeps its old value.
  try {
    source_.SwitchSoundFont(*cp932);
  } catch (const DeviceError& e) {
    return Refuse(path, QString::fromUtf8(e.what()));
  }
  ShowSoundFont();
}

// The page is redrawn before the message opens, so that behind the box it already shows the
// source's present state.
void SoundSourcePage::SoundFontLoaded(const SoundFontOutcome& outcome) {
  if (!outcome.loaded) {
    ShowSoundFont();
    return Refuse(ToQt(outcome.path), QString::fromUtf8(outcome.error));
  }
  ctx_.st.settings.SNDFONT = outcome.path;
  ShowSoundFont();
}

// MidiOutComboBoxChange uses it too, with a port name as path. Both values go into one arg() call,
// so a "%2" inside a file name is not taken for a placeholder.
void SoundSourcePage::Refuse(const QString& path, const QString& reason) {
  ShowErrorBox(window_, QStringLiteral("この音源は使えません。音源は元のままです。\n%1\n\n%2").arg(path, reason));
}

// Redraws the path, the facts, the mark in the list and the notice of the coming switch from the
// source, so it can follow any change, provided the list is filled.
void SoundSourcePage::ShowSoundFont() {
  const SoundFontFacts facts = source_.CurrentSoundFont();
  if (facts.path.empty()) {
    SoundFontEdit->clear();
    SoundFontPanel->setText(QStringLiteral("SoundFontが読み込まれていません"));
  } else {
    SoundFontEdit->setText(ToQt(facts.path));
    // setText leaves the cursor at the end, which would scroll a long path to its tail.
    SoundFontEdit->setCursorPosition(0);
    SoundFontPanel->setText(QStringLiteral("%1   %2   %3 音色")
                                .arg(QString::fromStdString(facts.name), SizeText(facts.bytes))
                                .arg(facts.presets));
  }
  const std::optional<std::string> next = source_.NextSoundFont();
  // The list marks the SoundFont chosen, or else the one in use; marking runs no choice.
  const QString marked = next ? ToQt(*next) : SoundFontEdit->text();
  // A SoundFont from outside the installed directories matches no row; without this the earlier
  // mark would stay.
  InstalledListBox->setCurrentItem(nullptr);
  for (int i = 0; i < InstalledListBox->count(); ++i) {
    QListWidgetItem* item = InstalledListBox->item(i);
    if (item->data(Qt::UserRole).toString() == marked) InstalledListBox->setCurrentItem(item);
  }
  // With no switch pending the text is emptied, which takes away an earlier notice.
  SwitchPanel->setText(next ? QStringLiteral("次の曲から切り替わります: %1").arg(QFileInfo(ToQt(*next)).fileName()) : QString());
}

}  // namespace lyran
