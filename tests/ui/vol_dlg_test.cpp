/*
 * Checks TVolDlg together with a real VolumeControl on a FakeWorld: clicks go to the dialog's
 * buttons, and the results are read from the captions, the buttons held down, INITVOL and the fake
 * device. Two digits are told apart: the one held down is the reference kept in INITVOL, the
 * yellow one the volume in effect, which a song's offset and the up and down buttons move. init
 * builds world, control and dialog in that order, and cleanup takes them down in reverse.
 */
#include "ui/vol_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "support/fakes.h"
#include "support/qt_helpers.h"

using namespace lyran;

class VolDlgTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::FakeWorld> w;
  std::unique_ptr<VolumeControl> volume;
  std::unique_ptr<TVolDlg> dlg;

  // 0 to 9 are the digits, 10 to 19 the set-and-close buttons, so n + 10 belongs to digit n.
  QToolButton* Speed(int n) {
    return test::Find<QToolButton>(dlg.get(), qPrintable(QStringLiteral("SpeedButton%1").arg(n)));
  }
  static QColor Caption(QToolButton* b) { return b->palette().color(QPalette::ButtonText); }
  // The digit whose caption is yellow, -1 when none; fails when more than one is.
  int YellowDigit() {
    // -2 stands for two yellow digits, -3 for a colour neither yellow nor black; no expected digit
    // equals them, so the comparison fails and shows which it was.
    int found = -1;
    for (int n = 0; n < 10; ++n) {
      QColor c = Caption(Speed(n));
      if (c == QColor(255, 255, 0)) {
        if (found >= 0) return -2;
        found = n;
      } else if (c != QColor(Qt::black)) {
        return -3;
      }
    }
    return found;
  }
  int DownDigit() {
    int found = -1;
    for (int n = 0; n < 10; ++n)
      if (Speed(n)->isChecked()) found = found < 0 ? n : -2;
    return found;
  }

 private slots:
  void init() {
    w = std::make_unique<test::FakeWorld>();
    w->st.settings.AUTOVOL = 1;
    volume = std::make_unique<VolumeControl>(w->ctx);
    dlg = std::make_unique<TVolDlg>(w->st, *volume);
  }
  void cleanup() {
    dlg.reset();
    volume.reset();
    w.reset();
  }

  void hasItsButtonsByName() {
    QCOMPARE(dlg->windowTitle(), QStringLiteral("VOLUME CONTROL"));
    QCOMPARE(dlg->size(), QSize(270, 88));
    QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
    QVERIFY(dlg->findChild<QWidget*>("VolPanel"));
    QCOMPARE(dlg->findChild<QLabel*>("Label1")->text(), QStringLiteral("REFERENCE"));
    for (int n = 0; n < 10; ++n) {
      QCOMPARE(Speed(n)->text(), QString::number(n));
      QVERIFY(Speed(n)->font().bold());
      QCOMPARE(Speed(n)->toolTip(), QStringLiteral("基準音量を設定する"));
      QVERIFY(Speed(n + 10)->text().isEmpty());
      QCOMPARE(Speed(n + 10)->toolTip(), QStringLiteral("基準音量を設定した後でウィンドウを閉じる"));
      // each set-and-close button lies under its digit
      QVERIFY(Speed(n + 10)->geometry().center().x() == Speed(n)->geometry().center().x());
      QVERIFY(Speed(n + 10)->y() > Speed(n)->geometry().bottom());
    }
    QCOMPARE(dlg->findChild<QToolButton*>("VolDownSpeedButton")->toolTip(), QStringLiteral("音量を一時的に下げる"));
    QCOMPARE(dlg->findChild<QToolButton*>("VolUpSpeedButton")->toolTip(), QStringLiteral("音量を一時的に上げる"));
    QVERIFY(!dlg->findChild<QToolButton*>("VolUpSpeedButton")->icon().isNull());
    auto* close = dlg->findChild<QPushButton*>("CloseBitBtn");
    QCOMPARE(close->text(), QStringLiteral("CLOSE"));
    QCOMPARE(close->toolTip(), QStringLiteral("このウィンドウを閉じる"));
    QCOMPARE(YellowDigit(), -1);

    w->st.settings.USEHNT2 = 0;
    VolumeControl plainVolume(w->ctx);
    TVolDlg plain(w->st, plainVolume);
    QVERIFY(plain.findChild<QToolButton*>("SpeedButton3")->toolTip().isEmpty());
    QVERIFY(plain.findChild<QPushButton*>("CloseBitBtn")->toolTip().isEmpty());
  }

  void digitColoursFollowActualVolume() {
    volume->OpenVolumeDialog();
    QCOMPARE(YellowDigit(), 0);   // nothing set yet
    QCOMPARE(DownDigit(), 7);
    volume->ApplySongVolume("-3");
    // The offset is counted from the reference: 7 - 3 = 4, and after the click on 6 it gives 6 - 3
    // = 3.
    QCOMPARE(YellowDigit(), 4);
    QTest::mouseClick(Speed(6), Qt::LeftButton);   // keeps the offset of -3
    QCOMPARE(w->st.settings.INITVOL, std::string("9FFF9FFF"));
    QCOMPARE(YellowDigit(), 3);
    QCOMPARE(DownDigit(), 6);
    dlg->findChild<QToolButton*>("VolUpSpeedButton")->click();
    QCOMPARE(YellowDigit(), 4);
    QCOMPARE(w->volume.current, 0x5FFF5FFFu);
    // Two steps down from 4 lead to 2, while INITVOL keeps the reference of 6.
    dlg->findChild<QToolButton*>("VolDownSpeedButton")->click();
    dlg->findChild<QToolButton*>("VolDownSpeedButton")->click();
    QCOMPARE(YellowDigit(), 2);
    QCOMPARE(w->st.settings.INITVOL, std::string("9FFF9FFF"));
  }

  void failingDeviceLeavesTheClickedDigitUp() {
    volume->OpenVolumeDialog();
    // When the device fails, neither the clicked 4 nor the earlier 7 stays down, but the setting
    // and the yellow digit keep their values.
    w->volume.failSet = true;
    QTest::mouseClick(Speed(4), Qt::LeftButton);
    QCOMPARE(DownDigit(), -1);
    QCOMPARE(w->st.settings.INITVOL, std::string("BFFFBFFF"));
    QCOMPARE(YellowDigit(), 0);
  }

  void setAndCloseChoosesAndHides() {
    volume->OpenVolumeDialog();
    QVERIFY(dlg->isVisible());
    // Button 12 sets digit 2. It is still checked after the dialog hides; the next opening raises
    // it.
    QTest::mouseClick(Speed(12), Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(w->st.settings.INITVOL, std::string("2FFF2FFF"));
    QCOMPARE(DownDigit(), 2);
    QVERIFY(Speed(12)->isChecked());
    volume->OpenVolumeDialog();
    for (int n = 10; n < 20; ++n) QVERIFY(!Speed(n)->isChecked());
    dlg->findChild<QPushButton*>("CloseBitBtn")->click();
    QVERIFY(!dlg->isVisible());
  }

  void badInitvolShowsTheErrorBox() {
    // The Q is no hex digit and stands in the second half, so reading the first half alone would
    // miss it. The click has to end in the box before a volume is set.
    w->st.settings.INITVOL = "BFFFBQFF";
    test::MessageBoxAnswerer boxes;
    QTest::mouseClick(Speed(5), Qt::LeftButton);
    const QStringList& texts = boxes.texts;
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].contains(QStringLiteral("INITVOL")), qPrintable(texts[0]));
    QVERIFY(w->volume.sets.empty());
  }

  void placedBesideTheMainWindow() {
    w->st.settings.FIXDPOS = 8;
    w->st.settings.ADJUSTH = 10;
    w->st.settings.ADJUSTV = 20;
    dlg->PlaceBeside(321, 75, QRect(0, 0, 640, 480));
    // The main window's left edge is 640 - 321 - 10 = 309 and its top 480 - 75 - 20 = 385. The
    // dialog shares that left edge and ends 10 higher, at 375; bottom() is the last row inside,
    // hence the + 1.
    QCOMPARE(dlg->frameGeometry().left(), 309);
    QCOMPARE(dlg->frameGeometry().bottom() + 1, 480 - 75 - 20 - 10);

    w->st.settings.FIXDPOS = 0;   // top left, on a second screen at 1024, 0
    dlg->PlaceBeside(350, 75, QRect(1024, 0, 800, 600));
    // Here the right edges meet, at 1024 + 10 + 350 = 1384, and the dialog lies below the main
    // window, at 75 + 20 + 10 = 105.
    QCOMPARE(dlg->frameGeometry().topLeft(), QPoint(1024 + 10 + 350 - dlg->frameGeometry().width(), 75 + 20 + 10));
  }
};

QTEST_MAIN(VolDlgTest)
#include "vol_dlg_test.moc"
