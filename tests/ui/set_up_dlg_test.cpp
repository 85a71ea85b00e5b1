// The setup dialog offscreen, driven as a user drives it: its controls by name, the
// time program, the path edits and the reference button, placement, volume, modes,
// hints, the list font, settings outside their ranges, and saving.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cp932.h"
#include "core/settings_file.h"
#include "support/fakes.h"
#include "support/file_dialog.h"
#include "support/qt_helpers.h"
#include "ui/arts_dlg.h"
#include "ui/open_dialog.h"
#include "ui/picture_box.h"
#include "ui/radio_group.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/sel_dir_dlg.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_about_panel.h"
#include "ui/setup_mode_panel.h"
#include "ui/svg_picture.h"
#include "ui/vol_dlg.h"

using namespace lyran;
using test::Find;

namespace {

// A dialog on a program directory of its own, created as the program creates it.
struct Setup {
  // The callback changes the settings before the dialog is constructed, so both the constructor
  // and FormCreate already see them. The window is not shown yet; tests call SetUpBitBtnClick for
  // that.
  explicit Setup(std::function<void(Settings&)> settings = {}) {
    // File names are appended to ProgramDir directly, as in Ini(), so it has to end in "/".
    w.st.ProgramDir = home.path().toStdString() + "/";
    if (settings) settings(w.st.settings);
    dlg = std::make_unique<TSetUpDlg>(w.st, w.volume, w.main, w.directories, open);
    dlg->FormCreate();
  }
  template <typename T = QWidget>
  T* Get(const char* name) const {
    return Find<T>(dlg.get(), name);
  }
  // Band 3 and list 1 give "Pro31SpeedButton". Bands run from 0 to 5 and lists from 0 to 1.
  QToolButton* Pro(int band, int list) const {
    return Get<QToolButton>(qPrintable(QStringLiteral("Pro%1%2SpeedButton").arg(band).arg(list)));
  }
  // Read byte for byte, so that tests can look for "\r\n". A file that does not exist gives an
  // empty string.
  std::string Ini() const {
    std::ifstream in(w.st.ProgramDir + "LYRAN95.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Members are destroyed from the last to the first: the dialog goes before the state, the fakes
  // and the OpenDialog it was made with, and the directory is removed at the end.
  QTemporaryDir home;
  test::FakeWorld w;
  OpenDialog open;
  std::unique_ptr<TSetUpDlg> dlg;
};

// Buttons carry their caption as text and group boxes as title. Other controls, such as scroll
// bars, yield an empty string, which is what their rows in the table expect.
QString Caption(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
  return QString();
}

QColor CaptionColour(QToolButton* button) { return button->palette().color(QPalette::ButtonText); }

using test::WhenFileDialogShows;

// Typed key by key, any characters (keyClicks takes only ASCII).
void Type(QWidget* edit, const QString& text) {
  // The edit inserts the text that the key event carries, so the key code does not matter. One
  // event is sent per QChar, which suits characters that fit in a single one.
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// One single step up, through the same action as a press on the bar's arrow, so the slider's
// signals follow. At the maximum the value stays as it is.
void Step(QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }

}  // namespace

// The tests make a Setup of their own, with a fresh directory, state and dialog, so none depends
// on the order in which they run.
class SetUpDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsByNameCaptionAndHint_data();
  void controlsByNameCaptionAndHint();
  void windowAndNotebook();
  void timeBandCaptions_data();
  void timeBandCaptions();
  void timeBandButtonChoosesTheBandsList();
  void directoryEditsKeepWhatWasTyped();
  void editsKeepTheBytesOfWhatTheUserLeftAlone();
  void referenceButtonServesTheLastPressedEdit();
  void referenceButtonOpensTheFileDialogForTheDocumentTool();
  void placementFollowsOnlyWithPosCtrl();
  void firstFillingPlacesTheBarWithPosCtrl1();
  void volumeCheckBoxFindsTheDeviceOrHidesThePictures();
  void modeChoiceStopsOnlyForANewMode();
  void orderAndCycleButtons();
  void secondHintSettingReachesEveryWindowBothWays();
  void listFontReachesEveryList();
  void settingsOutOfRangeFillWithoutHarm();
  void saveWritesEverySetting();
  void failedSaveShowsTheErrorAndKeepsTheOldFile();
  void settingsThatCouldNotBeReadAreNotSavedOver();
  void closeHidesAndKeepsTheState();
};

void SetUpDlgTest::controlsByNameCaptionAndHint_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("hint");
  // Name, caption, hint. Spaces at the ends of a caption belong to it and are compared too; an
  // empty caption stands for a control without text, an empty hint for one without a tooltip.
  const char* const rows[][3] = {
      {"Pro00SpeedButton", "06..09", "リスト0/1の切り替え時刻を設定する"},
      {"Pro51SpeedButton", "22..06", "リスト0/1の切り替え時刻を設定する"},
      {"PosCheckBox", "位置指定を有効にする", "右欄の位置指定を有効にする"},
      {"FrontCheckBox", "前面表示を有効にする", "常に前面表示する"},
      {"ViewCheckBox", "連動表示を有効にする", "プレイ開始と演奏リスト表示を連動する"},
      {"VolCheckBox", "音量制御を有効にする", "MIDI音量を自動および手動で調整する"},
      {"HintCheckBox", "本体ヘルプを表示する", "本体部のヒントを表示する"},
      {"Hint2CheckBox", "周辺ヘルプを表示する", "本体部以外のヒントを表示する"},
      {"FixdRadioGroup", " 画面表示位置の指定 ", ""},
      {"AdjustHScrollBar", "", "水平位置を調整する"},
      {"AdjustVScrollBar", "", "垂直位置を調整する"},
      {"ResetRadioGroup", " Send Reset SIG ", "音源リセット信号の種別"},
      {"RefBitBtn", "参照", "ディレクトリパスを参照する"},
      {"SaveBitBtn", "設定保存", "このページとカスタマイズページの設定を保存する"},
      {"DesignRadioGroup", " Body Design ", "本体デザインの指定は起動時に有効です"},
      {"StartRadioGroup", " Auto Start Play ", "自動スタートはLIST,PROGモードで有効です（しない/３秒後/６秒後）"},
      {"EnvRadioGroup", " Icon Action ", "アイコン化の動作(｢応用.TXT｣参照)を指定する"},
      {"CloseCheckBox", "Used", "自動クローズをします"},
      {"CloseScrollBar", "", "自動クローズする時間の調整(10-60秒)です"},
      {"GoticRadioButton", " Gothic Font", "リスト表示用フォントをゴシック、明朝から選択します"},
      {"MinchyoRadioButton", " Mincho Font", "リスト表示用フォントをゴシック、明朝から選択します"},
      {"FontScrollBar", "", "フォントサイズの指定です"},
      {"List0RadioButton", "LIST0", "リスト０を再生する"},
      {"List1RadioButton", "LIST1", "リスト１を再生する"},
      {"List2RadioButton", "2LIST", "リスト０とリスト１を合わせて再生する"},
      {"ProgRadioButton", "PROG", "リスト０/１を時刻切替する"},
      {"ArtsRadioButton", "ARTS", "アーチストを選択して再生する"},
      {"EasyRadioButton", "EASY", "リストを使用しない"},
      {"Rnd0SpeedButton", "NOR", "曲名順に再生する"},
      {"Rnd1SpeedButton", "NEW", "新曲優先ランダム再生にする"},
      {"Rnd2SpeedButton", "RND", "ランダム再生にする"},
      {"Cyc0SpeedButton", "END", "ワンウェイプレイ"},
      {"Cyc1SpeedButton", "LES", "エンドレスプレイ"},
      {"CloseBitBtn", "CLOSE", "このウィンドウを閉じる"},
  };
  for (const auto& row : rows) {
    // The name also serves as the row's tag, so a failure tells which control it was. Captions and
    // hints hold Japanese text and need the UTF-8 conversion.
    QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2]);
  }
}

void SetUpDlgTest::controlsByNameCaptionAndHint() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QString, hint);
  Setup s;
  // Needed before the captions are read, as this call fills the controls from the settings. The
  // defaults must have the second hint setting on, or the tooltips would be empty.
  s.dlg->SetUpBitBtnClick();
  QWidget* control = s.Get(qPrintable(name));
  QCOMPARE(Caption(control), caption);
  QCOMPARE(control->toolTip(), hint);
}

void SetUpDlgTest::windowAndNotebook() {
  Setup s;
  // FormCreate prepares the dialog without showing it.
  QVERIFY(!s.dlg->isVisible());
  s.dlg->SetUpBitBtnClick();
  QVERIFY(s.dlg->isVisible());
  QCOMPARE(s.dlg->windowTitle(), QStringLiteral("ＬＹＲＡＮ９５の設定"));
  QCOMPARE(s.dlg->size(), QSize(473, 429));
  // Equal limits mean that the user cannot resize the window.
  QCOMPARE(s.dlg->minimumSize(), s.dlg->maximumSize());
  QVERIFY(!s.dlg->isModal());
  auto* notebook = s.Get<QTabWidget>("LyranSet");
  QCOMPARE(notebook->count(), 4);
  QCOMPARE(notebook->tabText(0), QStringLiteral("各種の設定"));
  QCOMPARE(notebook->tabText(1), QStringLiteral("リスト０編集"));
  QCOMPARE(notebook->tabText(2), QStringLiteral("リスト１編集"));
  QCOMPARE(notebook->tabText(3), QStringLiteral("カスタマイズ"));
  // The mode panel stands below the notebook, whatever page shows.
  auto* mode = s.Get("ModePanel");
  QVERIFY(!notebook->isAncestorOf(mode));
  QVERIFY(mode->y() >= notebook->geometry().bottom());

  // Items fill a radio group's columns top to bottom.
  auto* fixed = s.Get<RadioGroup>("FixdRadioGroup");
  const QStringList places = {"左上", "左中", "左下", "中上", "中央", "中下", "右上", "右中", "右下"};
  // Nine items in three columns of three: Item(1) stands under Item(0), and Item(3) starts the
  // second column. The index is also what FIXDPOS stores, so this order must not change.
  for (int i = 0; i < 9; ++i) QCOMPARE(fixed->Item(i)->text(), places[i]);
  QCOMPARE(fixed->Item(1)->x(), fixed->Item(0)->x());
  QVERIFY(fixed->Item(1)->y() > fixed->Item(0)->y());
  QVERIFY(fixed->Item(3)->x() > fixed->Item(0)->x());
  QCOMPARE(s.Get<RadioGroup>("ResetRadioGroup")->Item(3)->text(), QStringLiteral("88"));
  QCOMPARE(s.Get<RadioGroup>("StartRadioGroup")->Item(1)->text(), QStringLiteral(" 3sec "));

  auto* about = s.Get<AboutPanel>("Panel7");
  QCOMPARE(about->NameLabel->text(), QStringLiteral("LYRAN95 for Linux"));
  QVERIFY(about->VersionLabel->text().contains(QStringLiteral(LYRAN95_VERSION)));
  QVERIFY(!about->CreditLabel->text().isEmpty());
  QVERIFY(!about->ContactLabel->text().isEmpty());
  QVERIFY(PictureExists(about->AboutImage->Picture()));
}

void SetUpDlgTest::timeBandCaptions_data() {
  QTest::addColumn<QString>("timband");
  QTest::addColumn<QStringList>("captions");
  QTest::newRow("default") << "060912131722"
                           << QStringList{"06..09", "09..12", "12..13", "13..17", "17..22", "22..06"};
  const QStringList unknown(6, QStringLiteral("??..??"));
  QTest::newRow("ten characters") << "0609121317" << unknown;
  QTest::newRow("empty") << "" << unknown;
  // One character too many is treated like too few; the first twelve are not used on their own.
  QTest::newRow("thirteen characters") << "0609121317220" << unknown;
}

void SetUpDlgTest::timeBandCaptions() {
  QFETCH(QString, timband);
  QFETCH(QStringList, captions);
  Setup s([&](Settings& settings) { settings.TIMBAND = timband.toStdString(); });
  s.dlg->SetUpBitBtnClick();
  // Both buttons of a band carry the same hours; they differ only in the list they choose.
  for (int band = 0; band < 6; ++band) {
    QCOMPARE(s.Pro(band, 0)->text(), captions[band]);
    QCOMPARE(s.Pro(band, 1)->text(), captions[band]);
  }
}

// PROGRM holds one entry per band, the list (0 or 1) that plays in it. The two buttons of a band
// are its two values, and the setting, the pressed state and the caption colour have to change
// together.
void SetUpDlgTest::timeBandButtonChoosesTheBandsList() {
  Setup s([](Settings& settings) { settings.PROGRM[4] = 1; });
  s.dlg->SetUpBitBtnClick();
  // After the filling exactly one button of each band is down, in red.
  for (int band = 0; band < 6; ++band) {
    // Only PROGRM[4] was set to 1, so band 4 has its second button down and the others their
    // first.
    const int chosen = band == 4 ? 1 : 0;
    QVERIFY(s.Pro(band, chosen)->isChecked());
    QVERIFY(!s.Pro(band, 1 - chosen)->isChecked());
    QCOMPARE(CaptionColour(s.Pro(band, chosen)), QColor(Qt::red));
    QCOMPARE(CaptionColour(s.Pro(band, 1 - chosen)), QColor(Qt::black));
  }
  // Moves band 3 from list 0 to list 1. The caption must survive the recolouring, hence the check
  // for "13..17" below.
  QTest::mouseClick(s.Pro(3, 1), Qt::LeftButton);
  QCOMPARE(s.w.st.settings.PROGRM[3], 1);
  QVERIFY(s.Pro(3, 1)->isChecked());
  QVERIFY(!s.Pro(3, 0)->isChecked());
  QCOMPARE(s.Pro(3, 1)->text(), QStringLiteral("13..17"));
  QCOMPARE(CaptionColour(s.Pro(3, 1)), QColor(Qt::red));
  QCOMPARE(CaptionColour(s.Pro(3, 0)), QColor(Qt::black));
  // A down button stays down when clicked again.
  QTest::mouseClick(s.Pro(3, 1), Qt::LeftButton);
  QVERIFY(s.Pro(3, 1)->isChecked());
  QCOMPARE(s.w.st.settings.PROGRM[3], 1);
  // In code: a band and list outside 0..5 and 0..1 do nothing.
  s.dlg->SelectTimeBandButton(3, 0);
  QCOMPARE(s.w.st.settings.PROGRM[3], 0);
  // 6 is one past the last band and 2 one past the last list. PROGRM[3] was put back to 0 just
  // before, so a stray write of either call would show.
  s.dlg->SelectTimeBandButton(6, 1);
  s.dlg->SelectTimeBandButton(3, 2);
  QCOMPARE(s.w.st.settings.PROGRM[3], 0);
  QVERIFY(s.Pro(3, 0)->isChecked());
}

// The edit and the setting differ on purpose: the edit keeps exactly what was typed, while the
// setting gets a closing "/" when one is missing.
void SetUpDlgTest::directoryEditsKeepWhatWasTyped() {
  Setup s;
  s.dlg->SetUpBitBtnClick();
  auto* easy = s.Get<QLineEdit>("EasyDirEdit");
  QTest::keyClicks(easy, QStringLiteral("/home/u/MIDI"));
  QCOMPARE(easy->text(), QStringLiteral("/home/u/MIDI"));
  QCOMPARE(s.w.st.settings.EASYDIR, std::string("/home/u/MIDI/"));
  // Now the edit ends in "/" itself, and the setting must not get a second one.
  QTest::keyClick(easy, Qt::Key_Slash);
  QCOMPARE(s.w.st.settings.EASYDIR, std::string("/home/u/MIDI/"));
  easy->selectAll();
  QTest::keyClick(easy, Qt::Key_Delete);
  // An emptied edit gives an empty setting; a "/" added here would turn "no directory" into the
  // root.
  QCOMPARE(s.w.st.settings.EASYDIR, std::string());

  // Settings hold CP932 bytes, so the expected value goes through Sjis(). Type() is used because
  // keyClicks cannot send these characters.
  Type(s.Get<QLineEdit>("List1DirEdit"), QStringLiteral("/音楽"));
  QCOMPARE(s.w.st.settings.LST1DIR, Sjis("/音楽/"));
  // The document tool is a command, not a directory.
  QTest::keyClicks(s.Get<QLineEdit>("EditorEdit"), QStringLiteral("mousepad"));
  QCOMPARE(s.w.st.settings.EDTPATH, std::string("mousepad"));
}

// Paths and commands may hold bytes without a character or a character CP932 writes two
// ways: showing them in the edits changes nothing, and typing after them keeps them.
void SetUpDlgTest::editsKeepTheBytesOfWhatTheUserLeftAlone() {
  // Values that would not survive a conversion to QString and back. In list1, for example, 0x81
  // opens a two-byte character, but a space cannot complete one.
  const std::string easy = "/m/\xFF/", list0 = "/m/\xED\x40/", list1 = "/m/\x81 x/", tool = "ed \x87\x90";
  Setup s([&](Settings& settings) {
    settings.EASYDIR = easy;
    settings.LST0DIR = list0;
    settings.LST1DIR = list1;
    settings.EDTPATH = tool;
  });
  // Filling sets the text of the edits, and a text change normally stores the setting. The
  // comparisons below prove that this does not write converted text over the original bytes.
  s.dlg->SetUpBitBtnClick();
  QCOMPARE(s.w.st.settings.EASYDIR, easy);
  QCOMPARE(s.w.st.settings.LST0DIR, list0);
  QCOMPARE(s.w.st.settings.LST1DIR, list1);
  QCOMPARE(s.w.st.settings.EDTPATH, tool);
  auto* editor = s.Get<QLineEdit>("EditorEdit");
  // Moves the cursor to the end without selecting, so the keys are appended and replace nothing.
  editor->end(false);
  QTest::keyClicks(editor, QStringLiteral(" -n"));
  // The bytes before the insertion are the original ones, not the edit's text converted back.
  QCOMPARE(s.w.st.settings.EDTPATH, tool + " -n");
}

// RefTarget remembers which edit was pressed last, and the reference button writes the chooser's
// answer there. The steps build on each other: the "/" left in List0DirEdit by the root step is
// what the cancelled step and the selection check at the end rely on.
void SetUpDlgTest::referenceButtonServesTheLastPressedEdit() {
  Setup s;
  s.dlg->SetUpBitBtnClick();
  auto* ref = s.Get<QPushButton>("RefBitBtn");
  auto* list0 = s.Get<QLineEdit>("List0DirEdit");
  // Before any edit was pressed the chooser opens, and what it chose is not used.
  s.w.directories.answer = "/home/u/songs";
  ref->click();
  QCOMPARE(s.w.directories.calls, 1);
  for (const char* edit : {"EasyDirEdit", "List0DirEdit", "List1DirEdit", "EditorEdit"})
    QVERIFY(s.Get<QLineEdit>(edit)->text().isEmpty());
  QVERIFY(s.w.st.settings.LST0DIR.empty());

  // The press on the edit sets RefTarget; moving the focus by other means is not tried here.
  QTest::mouseClick(list0, Qt::LeftButton);
  QCOMPARE(s.w.st.RefTarget, std::string("LST0"));
  ref->click();
  // The chooser answers without a closing "/". Here the edit receives it as well, unlike with
  // typing, where only the setting does.
  QCOMPARE(list0->text(), QStringLiteral("/home/u/songs/"));
  QCOMPARE(s.w.st.settings.LST0DIR, std::string("/home/u/songs/"));
  // The chooser is asked with DirectoryChoice emptied; the root keeps its one "/".
  s.w.directories.answer = "/";
  ref->click();
  QCOMPARE(list0->text(), QStringLiteral("/"));
  QCOMPARE(s.w.st.settings.LST0DIR, std::string("/"));
  // An empty answer stands for a cancelled chooser, and the edit keeps the "/" of the step before.
  s.w.directories.answer.clear();  // cancelled
  ref->click();
  QCOMPARE(list0->text(), QStringLiteral("/"));

  QTest::mouseClick(s.Get<QLineEdit>("EasyDirEdit"), Qt::LeftButton);
  QCOMPARE(s.w.st.RefTarget, std::string("EASY"));
  // The selection may come only after the click has been handled, so it is waited for.
  QTRY_COMPARE(s.Get<QLineEdit>("EasyDirEdit")->selectedText(), QString());  // empty edit
  s.w.directories.answer = "/media/usb/bgm";
  ref->click();
  QCOMPARE(s.w.st.settings.EASYDIR, std::string("/media/usb/bgm/"));
  // Pressing an edit selects its whole text.
  QTest::mouseClick(list0, Qt::LeftButton);
  QTRY_COMPARE(list0->selectedText(), QStringLiteral("/"));
  // One call without a target, then songs, the root and the cancelled one for list 0, and one for
  // the easy directory: five.
  QCOMPARE(s.w.directories.calls, 5);
}

// With "EDIT" as the target the same button opens a file dialog, since the tool is a program and
// not a directory. The directory chooser must not be called at all.
void SetUpDlgTest::referenceButtonOpensTheFileDialogForTheDocumentTool() {
  Setup s;
  s.dlg->SetUpBitBtnClick();
  const QString tool = s.home.filePath(QStringLiteral("viewer"));  // no extension
  // Creates the file, so that the dialog finds it when its name is entered. The temporary QFile
  // closes it at the end of the statement.
  QFile(tool).open(QIODevice::WriteOnly);
  QTest::mouseClick(s.Get<QLineEdit>("EditorEdit"), Qt::LeftButton);
  QCOMPARE(s.w.st.RefTarget, std::string("EDIT"));

  QString title;
  // Arranged before the click, because click() does not return until the file dialog has closed.
  WhenFileDialogShows([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    dialog->reject();
  });
  s.Get<QPushButton>("RefBitBtn")->click();
  QCOMPARE(title, QStringLiteral("ドキュメント閲覧ツールを選択してください"));
  QVERIFY(s.Get<QLineEdit>("EditorEdit")->text().isEmpty());

  WhenFileDialogShows([&](QFileDialog* dialog) {
    // The user pastes the full path and presses Open.
    Find<QLineEdit>(dialog, "fileNameEdit")->setText(tool);
    Find<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Open)->click();
  });
  s.Get<QPushButton>("RefBitBtn")->click();
  // The path arrives unchanged, without the "/" that a directory would get.
  QCOMPARE(s.Get<QLineEdit>("EditorEdit")->text(), tool);
  QCOMPARE(s.w.st.settings.EDTPATH, tool.toStdString());
  QCOMPARE(s.w.directories.calls, 0);
}

// The placement settings and the number labels follow the controls at all times; fixedPlaceChanged
// is sent only while POSCTRL is 1.
void SetUpDlgTest::placementFollowsOnlyWithPosCtrl() {
  Setup s;
  s.dlg->SetUpBitBtnClick();
  QSignalSpy placed(s.dlg.get(), &TSetUpDlg::fixedPlaceChanged);
  auto* h = s.Get<QScrollBar>("AdjustHScrollBar");
  Step(h);
  QCOMPARE(s.w.st.settings.ADJUSTH, 1);
  QCOMPARE(s.Get<QLabel>("AdjustHPanel")->text(), QStringLiteral("1"));
  s.Get<RadioGroup>("FixdRadioGroup")->Item(8)->click();
  QCOMPARE(s.w.st.settings.FIXDPOS, 8);
  // The bar and the radio group have both stored their values, but with POSCTRL 0 nobody is told.
  QCOMPARE(placed.count(), 0);

  s.Get<QCheckBox>("PosCheckBox")->click();
  QCOMPARE(s.w.st.settings.POSCTRL, 1);
  // Switching the placement on sends the signal by itself, so that the values chosen earlier take
  // effect at once.
  QCOMPARE(placed.count(), 1);
  Step(h);
  Step(h);
  Step(s.Get<QScrollBar>("AdjustVScrollBar"));
  s.Get<RadioGroup>("FixdRadioGroup")->Item(6)->click();
  // 1 from the check box, 2 from the horizontal bar, 1 from the vertical bar and 1 from the radio
  // group make 5.
  QCOMPARE(placed.count(), 5);
  // One step before the check box and two after it: steps made while placement was off count too.
  QCOMPARE(s.w.st.settings.ADJUSTH, 3);
  QCOMPARE(s.w.st.settings.ADJUSTV, 1);
  QCOMPARE(s.Get<QLabel>("AdjustVPanel")->text(), QStringLiteral("1"));

  s.Get<QCheckBox>("PosCheckBox")->click();
  QCOMPARE(s.w.st.settings.POSCTRL, 0);
  Step(h);
  // Neither switching off nor the step after it sends anything, so the count stays at 5.
  QCOMPARE(placed.count(), 5);
}

void SetUpDlgTest::firstFillingPlacesTheBarWithPosCtrl1() {
  {
    // ADJUSTH 30 differs from the bar's value before the filling, so showing it changes the bar.
    // The bar's handler then sends the signal because POSCTRL is 1.
    Setup s([](Settings& settings) {
      settings.POSCTRL = 1;
      settings.ADJUSTH = 30;
    });
    QSignalSpy placed(s.dlg.get(), &TSetUpDlg::fixedPlaceChanged);
    s.dlg->SetUpBitBtnClick();
    QVERIFY(placed.count() > 0);
    QCOMPARE(s.Get<QLabel>("AdjustHPanel")->text(), QStringLiteral("30"));
    // The handlers stored back what was shown: a second filling changes nothing.
    placed.clear();
    // The bar already stands at 30, and a slider reports only a changed value, so the second
    // filling is silent.
    s.dlg->SetUpBitBtnClick();
    QCOMPARE(placed.count(), 0);
    QCOMPARE(s.w.st.settings.ADJUSTH, 30);
  }
  // The same bar position with POSCTRL left at its default: the bar moves, but no signal is sent.
  Setup s([](Settings& settings) { settings.ADJUSTH = 30; });
  QSignalSpy placed(s.dlg.get(), &TSetUpDlg::fixedPlaceChanged);
  s.dlg->SetUpBitBtnClick();
  QCOMPARE(placed.count(), 0);
}

// The check box stores AUTOVOL whatever the search for a device finds. The pictures in the main
// window depend on that search, and each switching off asks the volume window to close.
void SetUpDlgTest::volumeCheckBoxFindsTheDeviceOrHidesThePictures() {
  Setup s;
  s.dlg->SetUpBitBtnClick();
  QSignalSpy closeVolume(s.dlg.get(), &TSetUpDlg::volumeWindowCloseRequested);
  auto* box = s.Get<QCheckBox>("VolCheckBox");
  s.w.volume.devices = 0;
  box->click();
  // The setting stays at 1 although no device was found; only the pictures are hidden and a
  // message is displayed.
  QCOMPARE(s.w.st.settings.AUTOVOL, 1);
  QVERIFY(!s.w.main.volumeImages);
  QCOMPARE(s.w.main.displays.back(), std::make_pair(Sjis(".. 音量制御できない"), 1));

  box->click();
  QCOMPARE(s.w.st.settings.AUTOVOL, 0);
  QCOMPARE(closeVolume.count(), 1);
  s.w.volume.devices = 2;
  // Of two devices the one with id 1 can be read, so it must be the one that ends up in
  // VolumeDeviceId.
  s.w.volume.readableId = 1;
  box->click();
  QVERIFY(s.w.main.volumeImages);
  QCOMPARE(s.w.st.VolumeDeviceId, 1);
  box->click();
  QVERIFY(!s.w.main.volumeImages);
  QCOMPARE(closeVolume.count(), 2);
}

void SetUpDlgTest::modeChoiceStopsOnlyForANewMode() {
  Setup s([](Settings& settings) { settings.PLAYMOD = 0; });
  s.dlg->SetUpBitBtnClick();
  QVERIFY(s.Get<QRadioButton>("List0RadioButton")->isChecked());
  QSignalSpy stops(s.dlg.get(), &TSetUpDlg::stopRequested);
  // The filling may already have shown the mode letter, so the count is compared with this
  // starting value and not with zero.
  const int letters = s.w.main.modeLetterShown;
  QTest::mouseClick(s.Get<QRadioButton>("ArtsRadioButton"), Qt::LeftButton);
  QCOMPARE(stops.count(), 1);
  QCOMPARE(s.w.st.settings.PLAYMOD, 4);
  QCOMPARE(s.w.main.modeLetterShown, letters + 1);
  // The button is already down and the mode is still 4, so playing must not be stopped again.
  QTest::mouseClick(s.Get<QRadioButton>("ArtsRadioButton"), Qt::LeftButton);
  QCOMPARE(stops.count(), 1);
  QCOMPARE(s.w.st.settings.PLAYMOD, 4);

  // The main window's mode letter checks the button of the mode it switched to.
  s.w.st.settings.PLAYMOD = 5;
  s.dlg->ModePanel->SelectPlayMode(5);
  QVERIFY(s.Get<QRadioButton>("EasyRadioButton")->isChecked());
  QCOMPARE(stops.count(), 1);
  QCOMPARE(s.w.st.settings.PLAYMOD, 5);
}

// The three order buttons show RNDMODE and the two cycle buttons CYCMODE, each by its index.
// Exactly one of a group is down, and pressing it again must not release it.
void SetUpDlgTest::orderAndCycleButtons() {
  Setup s([](Settings& settings) {
    settings.RNDMODE = 2;
    settings.CYCMODE = 1;
  });
  s.dlg->SetUpBitBtnClick();
  auto down = [&](const char* name) { return s.Get<QToolButton>(name)->isChecked(); };
  QVERIFY(down("Rnd2SpeedButton") && !down("Rnd0SpeedButton") && !down("Rnd1SpeedButton"));
  QVERIFY(down("Cyc1SpeedButton") && !down("Cyc0SpeedButton"));
  QTest::mouseClick(s.Get<QToolButton>("Rnd1SpeedButton"), Qt::LeftButton);
  QCOMPARE(s.w.st.settings.RNDMODE, 1);
  QVERIFY(down("Rnd1SpeedButton") && !down("Rnd2SpeedButton"));
  QTest::mouseClick(s.Get<QToolButton>("Rnd1SpeedButton"), Qt::LeftButton);
  QVERIFY(down("Rnd1SpeedButton"));
  QTest::mouseClick(s.Get<QToolButton>("Cyc0SpeedButton"), Qt::LeftButton);
  QCOMPARE(s.w.st.settings.CYCMODE, 0);
  QVERIFY(!down("Cyc1SpeedButton"));
  // The main window's order switch puts a button down and runs nothing.
  s.dlg->ModePanel->PutOrderDown(0);
  QVERIFY(down("Rnd0SpeedButton") && !down("Rnd1SpeedButton"));
  QCOMPARE(s.w.st.settings.RNDMODE, 1);
}

// Windows made while USEHNT2 was 0 get their hints back when it is switched on.
void SetUpDlgTest::secondHintSettingReachesEveryWindowBothWays() {
  // The windows below are constructed under this setting, so they start without hints and must
  // still be able to bring them back later.
  Setup s([](Settings& settings) { settings.USEHNT2 = 0; });
  VolumeControl volume(s.w.ctx);
  TVolDlg volDlg(s.w.st, volume);
  TArtsDlg artsDlg(s.w.ctx);
  // Made only because TSelCnvDlg needs a chooser; its own hints are not connected or checked here.
  TSelDirDlg selDirDlg(s.w.st);
  TSelCnvDlg selCnvDlg(s.w.st, selDirDlg);
  // As the program connects them.
  connect(s.dlg.get(), &TSetUpDlg::otherHintsShown, &volDlg, &TVolDlg::SetHintsShown);
  connect(s.dlg.get(), &TSetUpDlg::otherHintsShown, &artsDlg, &TArtsDlg::SetHintsShown);
  connect(s.dlg.get(), &TSetUpDlg::otherHintsShown, &selCnvDlg, &TSelCnvDlg::SetHintsShown);
  s.dlg->SetUpBitBtnClick();
  // One control each from the mode panel, two places of the setup dialog, and the volume, artist
  // and conversion target windows, in this order. Reading all of them anew on every call allows
  // one comparison per state.
  auto hintsOn = [&] {
    return std::vector<bool>{!s.Get("List0RadioButton")->toolTip().isEmpty(),
                             !s.Get("PosCheckBox")->toolTip().isEmpty(),
                             !s.Get("FontScrollBar")->toolTip().isEmpty(),
                             !volDlg.CloseBitBtn->toolTip().isEmpty(),
                             !artsDlg.GetBitBtn->toolTip().isEmpty(),
                             !selCnvDlg.OtherBitBtn->toolTip().isEmpty()};
  };
  const std::vector<bool> none(6, false), all(6, true);
  QCOMPARE(hintsOn(), none);
  auto* about = s.Get<AboutPanel>("Panel7");
  QVERIFY(!about->NameLabel->toolTip().isEmpty());

  s.Get<QCheckBox>("Hint2CheckBox")->click();
  QCOMPARE(s.w.st.settings.USEHNT2, 1);
  QCOMPARE(hintsOn(), all);
  // The exact texts are compared as well, since a tooltip that merely is not empty could be the
  // wrong one.
  QCOMPARE(s.Get("Rnd1SpeedButton")->toolTip(), QStringLiteral("新曲優先ランダム再生にする"));
  QCOMPARE(artsDlg.GetBitBtn->toolTip(), QStringLiteral("選択する"));

  s.Get<QCheckBox>("Hint2CheckBox")->click();
  QCOMPARE(s.w.st.settings.USEHNT2, 0);
  QCOMPARE(hintsOn(), none);
  // The about panel's labels and picture show their hints always.
  for (QWidget* w : std::initializer_list<QWidget*>{about->NameLabel, about->VersionLabel, about->CreditLabel,
                                                    about->ContactLabel, about->AboutImage})
    QVERIFY(!w->toolTip().isEmpty());

  // The first hint setting is on by default, so this click turns it off and the signal carries
  // false.
  QSignalSpy mainHints(s.dlg.get(), &TSetUpDlg::mainHintsShown);
  s.Get<QCheckBox>("HintCheckBox")->click();
  QCOMPARE(s.w.st.settings.USEHNT1, 0);
  QCOMPARE(mainHints.count(), 1);
  QCOMPARE(mainHints.at(0).at(0).toBool(), false);
}

void SetUpDlgTest::listFontReachesEveryList() {
  Setup s;
  TArtsDlg artsDlg(s.w.ctx);
  // Connected before the dialog is filled; the artist window learns of a new font only through
  // this signal.
  connect(s.dlg.get(), &TSetUpDlg::listFontChanged, &artsDlg, &TArtsDlg::ApplyListFont);
  s.dlg->SetUpBitBtnClick();
  auto* easy = s.Get<QLineEdit>("EasyDirEdit");
  QCOMPARE(easy->font().family(), QStringLiteral("IPAGothic"));
  QCOMPARE(easy->font().pointSize(), 13);
  QVERIFY(s.Get<QRadioButton>("GoticRadioButton")->isChecked());
  QCOMPARE(s.Get<QLabel>("FontPanel")->text(), QStringLiteral("13"));

  QTest::mouseClick(s.Get<QRadioButton>("MinchyoRadioButton"), Qt::LeftButton);
  QCOMPARE(s.w.st.settings.USEFONT, 1);
  // From the default 13 to 14. The font chosen a moment ago must be kept when only the size
  // changes, which the loops below check.
  Step(s.Get<QScrollBar>("FontScrollBar"));
  QCOMPARE(s.w.st.settings.FONTSIZ, 14);
  QCOMPARE(s.Get<QLabel>("FontPanel")->text(), QStringLiteral("14"));
  for (const char* name : {"EasyDirEdit", "EditorEdit", "List0DirEdit", "List1DirEdit"}) {
    QCOMPARE(s.Get(name)->font().family(), QStringLiteral("IPAMincho"));
    QCOMPARE(s.Get(name)->font().pointSize(), 14);
  }
  // These lists belong to another window, so they show that the signal arrives with both the
  // family and the size applied.
  for (QListWidget* list : {artsDlg.ArtistListBox, artsDlg.PickUpListBox, artsDlg.DataListBox}) {
    QCOMPARE(list->font().family(), QStringLiteral("IPAMincho"));
    QCOMPARE(list->font().pointSize(), 14);
  }
  // The bar stops at its end.
  Step(s.Get<QScrollBar>("FontScrollBar"));
  // 14 is the top of the range, so a further step leaves the setting and the bar alone.
  QCOMPARE(s.w.st.settings.FONTSIZ, 14);
}

// Values that the settings reader never yields (it takes the fallbacks), set in memory:
// the dialog fills, and what the next save writes reads back as well as before.
void SetUpDlgTest::settingsOutOfRangeFillWithoutHarm() {
  Setup s([](Settings& settings) {
    settings.FIXDPOS = 12;
    settings.FONTSIZ = 99;
    settings.TIMBAND = "0609121317";
    settings.PLAYMOD = 9;
    settings.SENDRST = 7;
    settings.CLSTIME = 5;
  });
  QSignalSpy stops(s.dlg.get(), &TSetUpDlg::stopRequested);
  s.dlg->SetUpBitBtnClick();
  // -1 means that no item is chosen; index 12 does not exist among the nine places.
  QCOMPARE(s.Get<RadioGroup>("FixdRadioGroup")->ItemIndex(), -1);
  QCOMPARE(s.Get<RadioGroup>("ResetRadioGroup")->ItemIndex(), -1);
  for (const char* mode : {"List0RadioButton", "List1RadioButton", "List2RadioButton", "ProgRadioButton",
                           "ArtsRadioButton", "EasyRadioButton"})
    QVERIFY(!s.Get<QRadioButton>(mode)->isChecked());
  QCOMPARE(stops.count(), 0);
  QCOMPARE(s.w.st.settings.FIXDPOS, 12);
  QCOMPARE(s.w.st.settings.PLAYMOD, 9);
  // Bars hold the nearest end of their range, and their settings take it.
  QCOMPARE(s.w.st.settings.FONTSIZ, 14);
  QCOMPARE(s.Get<QLabel>("FontPanel")->text(), QStringLiteral("14"));
  QCOMPARE(s.w.st.settings.CLSTIME, 10);
  QCOMPARE(s.Pro(5, 0)->text(), QStringLiteral("??..??"));

  // Saving opens a message box, which has to be answered for the click to return.
  test::MessageBoxAnswerer boxes;
  s.Get<QPushButton>("SaveBitBtn")->click();
  AppState next;
  next.ProgramDir = s.w.st.ProgramDir;
  ReadSettingsFile(next);
  // The reader replaces what is out of range with its fallbacks: FIXDPOS 12 becomes 4, PLAYMOD 9
  // becomes 5 and SENDRST 7 becomes 1. FONTSIZ was already corrected by its bar, and TIMBAND comes
  // back as it was.
  QCOMPARE(next.settings.FIXDPOS, 4);
  QCOMPARE(next.settings.PLAYMOD, 5);
  QCOMPARE(next.settings.SENDRST, 1);
  QCOMPARE(next.settings.FONTSIZ, 14);
  QCOMPARE(next.settings.TIMBAND, std::string("0609121317"));
}

void SetUpDlgTest::saveWritesEverySetting() {
  Setup s;
  s.dlg->SetUpBitBtnClick();
  s.dlg->LyranSet->setCurrentIndex(1);
  QTest::keyClicks(s.Get<QLineEdit>("EasyDirEdit"), QStringLiteral("/home/u/MIDI"));
  s.Get<RadioGroup>("DesignRadioGroup")->Item(1)->click();
  QCOMPARE(s.w.st.settings.DELUXED, 1);
  test::MessageBoxAnswerer boxes;
  s.Get<QPushButton>("SaveBitBtn")->click();
  // Comparing the whole list also proves that exactly one box appeared.
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("各種の設定を保存しました")});
  const std::string ini = s.Ini();
  QCOMPARE(std::count(ini.begin(), ini.end(), '\n'), 42);  // the 39 and the sound source page's three
  QVERIFY(ini.find("EASYDIR=/home/u/MIDI/\r\n") != std::string::npos);
  QVERIFY(ini.find("DELUXED=1\r\n") != std::string::npos);
  // rfind with position 0 can match only at the very start, so this checks that ADJUSTH is the
  // first line.
  QVERIFY(ini.rfind("ADJUSTH=0\r\n", 0) == 0);
}

// Saving first writes a new file beside the old one, so a failure at that step must leave the old
// settings byte for byte as they were.
void SetUpDlgTest::failedSaveShowsTheErrorAndKeepsTheOldFile() {
  Setup s;
  const std::string old = "PLAYMOD=2\r\nEASYDIR=/old/\r\n";
  // The temporary stream is closed at the end of the statement, so the content is on disk before
  // the permissions change.
  std::ofstream(s.w.st.ProgramDir + "LYRAN95.INI", std::ios::binary) << old;
  QFile::setPermissions(s.home.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // A read-only directory does not stop the superuser; a directory in the place of the
  // new file fails the save at the same step.
  if (::geteuid() == 0) QDir(s.home.path()).mkdir(QStringLiteral("LYRAN95.INI.new~"));
  s.dlg->SetUpBitBtnClick();
  test::MessageBoxAnswerer boxes;
  s.Get<QPushButton>("SaveBitBtn")->click();
  // Restored before any check: a failing check returns at once, and QTemporaryDir could not empty
  // a directory without write permission.
  QFile::setPermissions(s.home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts[0].contains(QStringLiteral("LYRAN95.INI")), qPrintable(boxes.texts[0]));
  QVERIFY(!boxes.texts[0].contains(QStringLiteral("保存しました")));
  QCOMPARE(s.Ini(), old);
}

// Something in the settings file's place that the start could not read (here a FIFO;
// a file without read permission takes the same way) is kept, and the box says why.
void SetUpDlgTest::settingsThatCouldNotBeReadAreNotSavedOver() {
  Setup s;
  const std::string ini = s.w.st.ProgramDir + "LYRAN95.INI";
  QCOMPARE(::mkfifo(ini.c_str(), 0644), 0);
  // The failed read is recorded in the state, and the save later refuses because of it. Opening a
  // FIFO for reading normally blocks until a writer comes, so the reader has to look at the kind
  // of file first.
  ReadSettingsFile(s.w.st);
  s.dlg->SetUpBitBtnClick();
  test::MessageBoxAnswerer boxes;
  s.Get<QPushButton>("SaveBitBtn")->click();
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("設定ファイル「%1」は読み込めなかったので、書き込みません: 通常のファイルではありません")
                                        .arg(QString::fromStdString(ini))});
  // The FIFO itself must still be there; a save that replaces the file would have put a regular
  // one in its place.
  QVERIFY(std::filesystem::is_fifo(ini));
}

// Closing only hides the dialog. The same object is shown again, so the page and the edit pressed
// last are still known.
void SetUpDlgTest::closeHidesAndKeepsTheState() {
  Setup s;
  s.dlg->SetUpBitBtnClick();
  QTest::mouseClick(s.Get<QLineEdit>("List1DirEdit"), Qt::LeftButton);
  s.dlg->LyranSet->setCurrentIndex(1);
  s.Get<QPushButton>("CloseBitBtn")->click();
  QVERIFY(!s.dlg->isVisible());
  QCOMPARE(s.w.st.RefTarget, std::string("LST1"));
  s.dlg->SetUpBitBtnClick();
  QVERIFY(s.dlg->isVisible());
  QCOMPARE(s.dlg->LyranSet->currentIndex(), 1);
  // Closing by the window frame has the same effect as CloseBitBtn: the dialog is hidden.
  s.dlg->close();
  QVERIFY(!s.dlg->isVisible());
}

// Supplies main() with a QApplication. The include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(SetUpDlgTest)
#include "set_up_dlg_test.moc"
