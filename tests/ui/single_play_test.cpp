// The setup dialog's single play button offscreen: where it stands, its hint and its
// picture, its file dialog, and what a chosen file does, wired to auto convert and the
// transport as the program wires them, on the fake sequencer.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>

#include "convert/auto_convert.h"
#include "convert/transport_single_play.h"
#include "core/cp932.h"
#include "platform/system_file_probe.h"
#include "player/song_start.h"
#include "player/transport.h"
#include "support/fakes.h"
#include "support/file_dialog.h"
#include "support/midi_file.h"
#include "support/qt_helpers.h"
#include "ui/error_guard.h"
#include "ui/open_dialog.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_mode_panel.h"

using namespace lyran;

namespace {

struct UnusedSongVolume : SongVolume {
  void ApplySongVolume(const std::string&) override {}
  void RestoreReferenceVolume() override {}
};

// Neither is reached by a MIDI file or a file that is no target.
struct NoRunner : ProgramRunner {
  bool Start(const std::vector<std::string>&, EndHandler) override { return false; }
};
struct NoTarget : TargetDirectoryChooser {
  void ChooseTargetDirectory() override {}
};

// The dialog, auto convert and the transport on the fake sequencer, with one song
// already playing, and the files a user may choose.
struct SinglePlay {
  explicit SinglePlay(int useHints = 1) {
    w.st.settings.USEHNT2 = static_cast<uint8_t>(useHints);
    w.st.settings.SENDRST = 0;
    w.device.SetNoticeHandler([this] { transport.MediaPlayer1Notify(); });
    dlg = std::make_unique<TSetUpDlg>(w.st, w.volume, w.main, w.directories, open);
    dlg->FormCreate();
    ConnectGuarded(dlg.get(), &TSetUpDlg::singleFileChosen, dlg.get(),
                   [this](const std::string& path) { convert.PlayChosenFile(path); });
    std::ofstream(File("first.mid").toStdString(), std::ios::binary) << test::SimpleSong(60, 4);
    std::ofstream(File("tune.mid").toStdString(), std::ios::binary) << test::SimpleSong(64, 4);
    std::ofstream(File("notes.txt").toStdString()) << "notes";
    single.PlayAlone(Path("first.mid"));
    w.device.log.clear();
  }
  QString File(const char* name) const { return home.filePath(QString::fromUtf8(name)); }
  std::string Path(const char* name) const { return File(name).toStdString(); }
  QPushButton* Button() const { return test::Find<QPushButton>(dlg->ModePanel, "SingleBitBtn"); }

  QTemporaryDir home;
  test::FakeWorld w;
  OpenDialog open;
  std::unique_ptr<TSetUpDlg> dlg;
  UnusedSongVolume songVolume;
  SongStarter starter{w.ctx, songVolume, ""};
  Transport transport{w.ctx, starter};
  TransportSinglePlay single{transport};
  SystemFileProbe files;
  NoRunner runner;
  NoTarget target;
  AutoConvert convert{w.st, {files, runner, w.main, w.messages, target, single}};
};

using test::WhenFileDialogShows;

// The user pastes the full path and presses Open.
void Choose(SinglePlay& s, const QString& path) {
  WhenFileDialogShows([path](QFileDialog* dialog) {
    test::Find<QLineEdit>(dialog, "fileNameEdit")->setText(path);
    test::Find<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Open)->click();
  });
  s.Button()->click();
}

QImage Rendered(QSvgRenderer& svg, QSize pixels) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  return image;
}

}  // namespace

class SinglePlayTest : public QObject {
  Q_OBJECT

 private slots:
  void buttonStandsOnTheModePanelWithItsHintAndPicture();
  void fileDialogAsksForTheSongAndCancelLeavesThePlay();
  void chosenMidiFilePlaysAlone();
  void otherFilesAreRefusedPlainly();
};

void SinglePlayTest::buttonStandsOnTheModePanelWithItsHintAndPicture() {
  SinglePlay s;
  QPushButton* button = s.Button();
  QCOMPARE(button, s.dlg->SingleBitBtn);
  QCOMPARE(button->toolTip(), QString::fromUtf8(kSingleBitBtnHint));
  QCOMPARE(button->accessibleName(), QString::fromUtf8(kSingleBitBtnHint));
  QCOMPARE(SinglePlay(0).Button()->toolTip(), QString());

  // The picture is drawn at the screen's resolution, not scaled from a smaller one.
  QSvgRenderer svg(QStringLiteral(":/set_up_dlg/single.svg"));
  QVERIFY(svg.isValid());
  for (qreal scale : {1.0, 2.0}) {
    QImage shown = button->icon().pixmap(button->iconSize(), scale).toImage();
    const QSize pixels = button->iconSize() * scale;
    QCOMPARE(shown.size(), pixels);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), Rendered(svg, pixels));
  }
  // Between the cycle buttons and CLOSE, in the dialog's designed size.
  const QWidget* close = s.dlg->ModePanel->CloseBitBtn;
  const QWidget* cycle = s.dlg->ModePanel->Cyc1SpeedButton;
  s.dlg->SetUpBitBtnClick();
  QVERIFY(button->isVisible());
  QVERIFY(button->geometry().left() > cycle->geometry().right());
  QVERIFY(button->geometry().right() < close->geometry().left());
  QCOMPARE(s.dlg->size(), QSize(473, 429));
}

void SinglePlayTest::fileDialogAsksForTheSongAndCancelLeavesThePlay() {
  SinglePlay s;
  QString title;
  QStringList filters;
  WhenFileDialogShows([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    dialog->reject();
  });
  s.Button()->click();
  QCOMPARE(title, QStringLiteral("ＭＩＤＩファイルを選択してください"));
  QCOMPARE(filters, (QStringList{"MID File(*.MID)", "RCP File(*.RCP)", "SNG File(*.SNG)", "ALL File(*)"}));
  QVERIFY(s.w.device.log.empty());
  QCOMPARE(s.w.device.Mode(), DeviceMode::Playing);
}

// A lower-case name is a MIDI file too; the run stops and the file is the whole queue.
void SinglePlayTest::chosenMidiFilePlaysAlone() {
  SinglePlay s;
  Choose(s, s.File("tune.mid"));
  QCOMPARE(s.w.device.log, (std::vector<std::string>{"Stop", "Close", "Open " + s.Path("tune.mid"), "Play"}));
  QCOMPARE(s.w.device.Mode(), DeviceMode::Playing);
  QCOMPARE(s.w.st.MainListBox.Lines(), std::vector<std::string>{s.Path("tune.mid")});
  QVERIFY(s.transport.Run().SinglePlay());
  QCOMPARE(s.w.main.caption, std::string("tune.mid"));
}

// A file of no known kind gets the notice; a name without a Shift-JIS form is refused
// with a message box. The song plays on in both cases.
void SinglePlayTest::otherFilesAreRefusedPlainly() {
  SinglePlay s;
  Choose(s, s.File("notes.txt"));
  QCOMPARE(s.w.main.displays.back(), (std::pair<std::string, int>{Sjis(".. 対象外ファイル"), 1}));

  const QString foreign = s.File("\xF0\x9F\x8E\xB5.mid");   // a musical note sign
  std::ofstream(foreign.toStdString(), std::ios::binary) << test::SimpleSong(64, 4);
  test::MessageBoxAnswerer answerer;
  Choose(s, foreign);
  QVERIFY(answerer.Last().contains(foreign));
  QVERIFY(s.w.device.log.empty());
  QCOMPARE(s.w.device.Mode(), DeviceMode::Playing);
}

QTEST_MAIN(SinglePlayTest)
#include "single_play_test.moc"
