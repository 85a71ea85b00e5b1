// The remote control bar offscreen: its strip of controls, what each button asks for,
// the modal run in the main window's place, the title bar switch and the drag by the
// handle, the play list toggle, the one-row height, and the way back to the main window.
#include "ui/remote_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/cp932.h"
#include "support/transport_world.h"
#include "support/qt_helpers.h"
#include "ui/error_guard.h"
#include "ui/main_form.h"
#include "ui/message_box.h"
#include "ui/picture_box.h"
#include "ui/picture_button.h"
#include "ui/qt_timer.h"
#include "ui/svg_picture.h"
#include "ui/view_dlg.h"

using namespace lyran;

namespace {

using Buttons = TRemoteDlg::VolumeButtons;

struct NoLauncher : Launcher {
  bool StartDetached(const std::vector<std::string>&) override { return true; }
};

// Opens the bar and runs act inside its modal run; a bar that act leaves open is closed
// after a while, so that a failing test ends.
template <typename Act>
void WhileOpen(TRemoteDlg& dlg, QPoint at, Buttons enabled, Act&& act) {
  QTimer::singleShot(0, &dlg, [&] { act(); });
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, &dlg, [&] { dlg.close(); });
  stuck.start(10000);
  dlg.OpenAt(at, enabled);
  QVERIFY2(stuck.isActive(), "the bar did not close");
}

// A left drag on the handle, through the window as the window system delivers it.
void DragHandle(TRemoteDlg& dlg, QPoint to) {
  QWindow* window = dlg.windowHandle();
  const QPoint grip = dlg.FreePanel->geometry().center();
  QTest::mousePress(window, Qt::LeftButton, {}, grip);
  QTest::mouseMove(window, dlg.mapFromGlobal(to));
  QTest::mouseRelease(window, Qt::LeftButton, {}, dlg.mapFromGlobal(to));
}

// The bare strip's place; Qt may still count the frame it had before a re-creation in
// pos(), so the client area tells it.
QPoint BarePlace(const TRemoteDlg& dlg) { return dlg.geometry().topLeft(); }

}  // namespace

class RemoteDlgTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TransportWorld> w;
  std::unique_ptr<VolumeControl> volume;
  std::unique_ptr<TRemoteDlg> dlg;

 private slots:
  void init() {
    w = std::make_unique<test::TransportWorld>();
    w->st.settings.AUTOVOL = 1;
    volume = std::make_unique<VolumeControl>(w->ctx);
    dlg = std::make_unique<TRemoteDlg>(w->st, *volume);
  }
  void cleanup() {
    dlg.reset();
    volume.reset();
    w.reset();
  }

  void controlsLeftToRight_data();
  void controlsLeftToRight();
  void stripDesign();
  void buttonsAskForWhatTheyStandFor();
  void opensInTheMainWindowsPlaceAndRunsModally();
  void standsInForTheBarsOwnLoopWhileOpen();
  void volumeButtonsFollowTheMainWindowsPictures();
  void stepsDownWhileAMessageBoxIsUp();
  void titleBarOffAndOnReturnsToTheSavedPlace();
  void dragOnlyBareWithTheLeftButtonAlone_data();
  void dragOnlyBareWithTheLeftButtonAlone();
  void exitFromTheBareStripRestoresTheTitleBarFirst();
  void viewButtonClosesAHiddenListFirst();
  void keepsItsOneRowHeight();
  void mainWindowRightPressOpensTheBarAndClosingBringsItBack();
};

void RemoteDlgTest::controlsLeftToRight_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("width");
  QTest::addColumn<QString>("hint");
  struct Row {
    const char* name;
    int left, width;
    const char* hint;
  } rows[] = {
      {"PowBitBtn", 0, 22, "終了する"},
      {"FreePanel", 22, 22, "タイトルバーなしの時、左ドラッグで移動する"},
      {"ViewBitBtn", 44, 22, "演奏リストをON･OFFする"},
      {"BackBitBtn", 66, 22, ""},
      {"NextBitBtn", 88, 22, ""},
      {"PlayBitBtn", 110, 24, ""},
      {"PauseBitBtn", 134, 24, ""},
      {"StopBitBtn", 158, 24, ""},
      {"ExitBitBtn", 182, 47, "本体表示に切り替える"},
      {"DownBitBtn", 229, 11, "基準音量を下げる"},
      {"LeftBitBtn", 240, 22, "音量を一時下げる"},
      {"RightBitBtn", 262, 22, "音量を一時上げる"},
      {"UpBitBtn", 284, 11, "基準音量を上げる"},
      {"BarBitBtn", 295, 22, "タイトルバーをON･OFFする"},
  };
  for (const Row& r : rows) {
    QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.left << r.width << QString::fromUtf8(r.hint);
  }
}

void RemoteDlgTest::controlsLeftToRight() {
  QFETCH(QString, name);
  QFETCH(int, left);
  QFETCH(int, width);
  QFETCH(QString, hint);
  QWidget* control = test::Find(dlg.get(), qPrintable(name));
  QCOMPARE(control->parentWidget(), dlg.get());
  QCOMPARE(control->geometry(), QRect(left, 0, width, 19));
  QCOMPARE(control->toolTip(), hint);
  if (auto* button = qobject_cast<PictureButton*>(control)) {
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    if (name != QLatin1String("ViewBitBtn")) QVERIFY2(PictureExists(button->Picture()), qPrintable(name));
  }
}

void RemoteDlgTest::stripDesign() {
  QCOMPARE(dlg->objectName(), QStringLiteral("RemoteDlg"));
  QCOMPARE(dlg->size(), QSize(319, 19));
  QCOMPARE(dlg->RemoteBarWidth(), 317);
  QVERIFY(dlg->HasTitleBar());
  const Qt::WindowFlags flags = dlg->windowFlags();
  QVERIFY(flags & Qt::WindowStaysOnTopHint);
  QVERIFY(flags & Qt::WindowMinimizeButtonHint);
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QCOMPARE(dlg->minimumSize(), dlg->maximumSize());

  QCOMPARE(dlg->ViewBitBtn->text(), QStringLiteral("L"));
  QVERIFY(dlg->ViewBitBtn->font().bold());
  // A fixed-pitch face as the user sees it: a narrow and a wide letter take the same room.
  const QFontMetrics letters(dlg->ViewBitBtn->font());
  QCOMPARE(letters.horizontalAdvance(QLatin1Char('i')), letters.horizontalAdvance(QLatin1Char('M')));
  QCOMPARE(dlg->ViewBitBtn->font().styleHint(), QFont::Monospace);
  QCOMPARE(dlg->FreePanel->text(), QStringLiteral("＊"));
  QVERIFY(dlg->ExitBitBtn->font().bold());
  QCOMPARE(dlg->ExitBitBtn->palette().color(QPalette::ButtonText), QColor(255, 0, 0));

  w->st.settings.USEHNT2 = 0;
  TRemoteDlg plain(w->st, *volume);
  for (QWidget* control : plain.findChildren<QWidget*>()) QVERIFY(control->toolTip().isEmpty());
  plain.SetHintsShown(true);
  QCOMPARE(plain.UpBitBtn->toolTip(), QStringLiteral("基準音量を上げる"));
}

// Each button asks for exactly the click it stands for; the reference steps run the
// volume model's steps themselves.
void RemoteDlgTest::buttonsAskForWhatTheyStandFor() {
  const std::pair<PictureButton*, void (TRemoteDlg::*)()> asks[] = {
      {dlg->BackBitBtn, &TRemoteDlg::backRequested},
      {dlg->NextBitBtn, &TRemoteDlg::nextRequested},
      {dlg->PlayBitBtn, &TRemoteDlg::playRequested},
      {dlg->PauseBitBtn, &TRemoteDlg::pauseRequested},
      {dlg->StopBitBtn, &TRemoteDlg::stopRequested},
      {dlg->LeftBitBtn, &TRemoteDlg::temporaryDownRequested},
      {dlg->RightBitBtn, &TRemoteDlg::temporaryUpRequested},
  };
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (const auto& [button, signal] : asks) spies.push_back(std::make_unique<QSignalSpy>(dlg.get(), signal));
  QSignalSpy power(dlg.get(), &TRemoteDlg::powerRequested);
  QSignalSpy closed(dlg.get(), &TRemoteDlg::closed);
  for (std::size_t i = 0; i < std::size(asks); ++i) {
    QTest::mouseClick(asks[i].first, Qt::LeftButton);
    for (std::size_t j = 0; j < spies.size(); ++j) {
      QVERIFY2(spies[j]->count() == (j <= i ? 1 : 0), qPrintable(asks[i].first->objectName()));
    }
  }
  QCOMPARE(power.count(), 0);
  QCOMPARE(closed.count(), 0);

  QCOMPARE(w->st.settings.INITVOL, std::string("BFFFBFFF"));  // reference 7
  QTest::mouseClick(dlg->DownBitBtn, Qt::LeftButton);
  QCOMPARE(w->st.settings.INITVOL, std::string("9FFF9FFF"));
  QTest::mouseClick(dlg->UpBitBtn, Qt::LeftButton);
  QTest::mouseClick(dlg->UpBitBtn, Qt::LeftButton);
  QCOMPARE(w->st.settings.INITVOL, std::string("DFFFDFFF"));

  dlg->show();
  QTest::mouseClick(dlg->PowBitBtn, Qt::LeftButton);
  QCOMPARE(power.count(), 1);
  QCOMPARE(closed.count(), 1);
  QVERIFY(!dlg->isVisible());
}

// The windows visible when the bar opens take no input while it is open; a click in
// code still reaches them, and a window shown meanwhile is not blocked.
void RemoteDlgTest::opensInTheMainWindowsPlaceAndRunsModally() {
  QPushButton before(QStringLiteral("before"));
  before.show();
  QSignalSpy beforeClicks(&before, &QPushButton::clicked);
  QPushButton later(QStringLiteral("later"));
  QSignalSpy laterClicks(&later, &QPushButton::clicked);
  QSignalSpy closed(dlg.get(), &TRemoteDlg::closed);
  bool ran = false;
  WhileOpen(*dlg, {100, 50}, {true, true, true, true}, [&] {
    ran = true;
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->IsOpen());
    QCOMPARE(dlg->pos(), QPoint(100, 50));
    QCOMPARE(dlg->size(), QSize(317, 19));
    QTest::mouseClick(&before, Qt::LeftButton);
    QTest::keyClick(&before, Qt::Key_Space);
    QCOMPARE(beforeClicks.count(), 0);
    before.click();
    QCOMPARE(beforeClicks.count(), 1);
    later.show();
    QTest::mouseClick(&later, Qt::LeftButton);
    QCOMPARE(laterClicks.count(), 1);
    dlg->ExitBitBtn->click();
  });
  QVERIFY(ran);
  QCOMPARE(closed.count(), 1);
  QVERIFY(!dlg->isVisible());
  QVERIFY(!dlg->IsOpen());
  QTest::mouseClick(&before, Qt::LeftButton);
  QCOMPARE(beforeClicks.count(), 2);
}

// Opened from the bar's handler, the strip is the bar while it is open: what comes from
// outside meanwhile does not count the handler that waits beneath it.
void RemoteDlgTest::standsInForTheBarsOwnLoopWhileOpen() {
  int inside = -1, after = -1;
  Guarded(nullptr, [&] {
    WhileOpen(*dlg, {0, 0}, {true, true, true, true}, [&] {
      inside = RunningHandlers();
      dlg->ExitBitBtn->click();
    });
    after = RunningHandlers();
  });
  QCOMPARE(inside, 0);
  QCOMPARE(after, 1);
  QCOMPARE(RunningHandlers(), 0);
}

void RemoteDlgTest::volumeButtonsFollowTheMainWindowsPictures() {
  struct Case {
    Buttons enabled;
  } cases[] = {{{false, false, false, false}}, {{true, true, true, true}}, {{true, false, false, false}},
               {{false, true, false, false}},  {{false, false, true, false}}, {{false, false, false, true}}};
  for (const Case& c : cases) {
    WhileOpen(*dlg, {0, 0}, c.enabled, [&] {
      QCOMPARE(dlg->RightBitBtn->isEnabled(), c.enabled.right);
      QCOMPARE(dlg->LeftBitBtn->isEnabled(), c.enabled.left);
      QCOMPARE(dlg->UpBitBtn->isEnabled(), c.enabled.up);
      QCOMPARE(dlg->DownBitBtn->isEnabled(), c.enabled.down);
      dlg->close();
    });
  }
  // Disabled, a user's click does nothing.
  QSignalSpy down(dlg.get(), &TRemoteDlg::temporaryDownRequested);
  WhileOpen(*dlg, {0, 0}, {}, [&] {
    QTest::mouseClick(dlg->LeftBitBtn, Qt::LeftButton);
    QTest::mouseClick(dlg->DownBitBtn, Qt::LeftButton);
    dlg->close();
  });
  QCOMPARE(down.count(), 0);
  QCOMPARE(w->st.settings.INITVOL, std::string("BFFFBFFF"));
}

// A box of the hidden main window opens where the strip stands: the strip leaves the
// top layer while the box is up, and is back on top when it closes.
void RemoteDlgTest::stepsDownWhileAMessageBoxIsUp() {
  QWidget hiddenMain;
  WhileOpen(*dlg, {0, 0}, {}, [&] {
    QWindow* strip = dlg->windowHandle();
    QVERIFY(strip->flags() & Qt::WindowStaysOnTopHint);
    bool onTopDuringBox = true;
    test::MessageBoxAnswerer boxes([&] { onTopDuringBox = strip->flags() & Qt::WindowStaysOnTopHint; });
    ShowInfoBox(&hiddenMain, QStringLiteral("MIDIファイルがありません"));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!onTopDuringBox);
    QVERIFY(strip->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    dlg->close();
  });
}

// Off: the place is kept, the left edge stays and the mouse is at the strip's vertical
// middle. On again: back to the kept place, even after a drag.
void RemoteDlgTest::titleBarOffAndOnReturnsToTheSavedPlace() {
  WhileOpen(*dlg, {100, 50}, {}, [&] {
    QCursor::setPos(400, 300);
    dlg->BarBitBtn->click();
    QVERIFY(!dlg->HasTitleBar());
    QVERIFY(dlg->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->geometry(), QRect(100, 300 - 9, 317, 19));
    QCOMPARE(w->st.RemoteSavedLeft, 100);
    QCOMPARE(w->st.RemoteSavedTop, 50);

    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    DragHandle(*dlg, {250, 200});
    QCOMPARE(BarePlace(*dlg), QPoint(250 - 32, 200 - 10));  // a tenth of 317, half of 19

    dlg->BarBitBtn->click();
    QVERIFY(dlg->HasTitleBar());
    QVERIFY(!(dlg->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->IsOpen());
    QCOMPARE(dlg->pos(), QPoint(100, 50));
    QCOMPARE(dlg->size(), QSize(317, 19));
    dlg->close();
  });
}

void RemoteDlgTest::dragOnlyBareWithTheLeftButtonAlone_data() {
  QTest::addColumn<bool>("titleBar");
  QTest::addColumn<Qt::MouseButtons>("buttons");
  QTest::addColumn<Qt::KeyboardModifiers>("keys");
  QTest::addColumn<bool>("moves");
  QTest::newRow("bare, left") << false << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << true;
  QTest::newRow("title bar, left") << true << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << false;
  QTest::newRow("shift") << false << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                         << false;
  QTest::newRow("ctrl") << false << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers(Qt::ControlModifier)
                        << false;
  QTest::newRow("alt") << false << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers(Qt::AltModifier)
                       << false;
  QTest::newRow("right") << false << Qt::MouseButtons(Qt::RightButton) << Qt::KeyboardModifiers() << false;
  QTest::newRow("left and right") << false << (Qt::LeftButton | Qt::RightButton) << Qt::KeyboardModifiers()
                                  << false;
  QTest::newRow("no button") << false << Qt::MouseButtons() << Qt::KeyboardModifiers() << false;
}

void RemoteDlgTest::dragOnlyBareWithTheLeftButtonAlone() {
  QFETCH(bool, titleBar);
  QFETCH(Qt::MouseButtons, buttons);
  QFETCH(Qt::KeyboardModifiers, keys);
  QFETCH(bool, moves);
  WhileOpen(*dlg, {100, 50}, {}, [&] {
    if (!titleBar) dlg->BarBitBtn->click();
    auto place = [&] { return titleBar ? dlg->pos() : BarePlace(*dlg); };
    const QPoint before = place();
    dlg->FreePanelMouseMove(buttons, keys, {300, 400});
    QCOMPARE(place(), moves ? QPoint(300 - 32, 400 - 10) : before);
    // A press that may not drag leaves the strip where it is as well.
    if (!moves && !titleBar && keys) {
      QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
      QTest::mousePress(dlg->windowHandle(), Qt::LeftButton, keys, dlg->FreePanel->geometry().topLeft());
      QTest::mouseRelease(dlg->windowHandle(), Qt::LeftButton, keys, dlg->FreePanel->geometry().topLeft());
      QCOMPARE(place(), before);
    }
    dlg->close();
  });
}

void RemoteDlgTest::exitFromTheBareStripRestoresTheTitleBarFirst() {
  QSignalSpy closed(dlg.get(), &TRemoteDlg::closed);
  WhileOpen(*dlg, {120, 60}, {}, [&] {
    dlg->BarBitBtn->click();
    dlg->FreePanelMouseMove(Qt::LeftButton, {}, {500, 400});
    QCOMPARE(BarePlace(*dlg), QPoint(500 - 32, 400 - 10));
    dlg->ExitBitBtn->click();
  });
  QCOMPARE(closed.count(), 1);
  QVERIFY(dlg->HasTitleBar());
  QCOMPARE(dlg->pos(), QPoint(120, 60));
  // The border state a frame close left carries over to the next opening.
  WhileOpen(*dlg, {120, 60}, {}, [&] {
    dlg->BarBitBtn->click();
    dlg->windowHandle()->close();
  });
  WhileOpen(*dlg, {10, 20}, {}, [&] {
    QVERIFY(!dlg->HasTitleBar());
    QCOMPARE(dlg->geometry(), QRect(10, 20, 317, 19));
    dlg->close();
  });
}

// After Stop hid the play list window, ViewShown is still set: the first press closes
// the hidden window, the next shows it (without its auto-close timer).
void RemoteDlgTest::viewButtonClosesAHiddenListFirst() {
  NoLauncher launcher;
  w->st.settings.AUTOCLS = 1;
  TViewDlg view(w->st, w->transport, launcher);
  connect(dlg.get(), &TRemoteDlg::playListShowRequested, &view, &TViewDlg::ShowAndRaise);
  connect(dlg.get(), &TRemoteDlg::playListCloseRequested, view.CloseBitBtn, &QPushButton::click);
  w->st.ViewShown = true;
  view.hide();
  WhileOpen(*dlg, {0, 0}, {}, [&] {
    dlg->ViewBitBtn->click();
    QVERIFY(!w->st.ViewShown);
    QVERIFY(!view.isVisible());
    dlg->ViewBitBtn->click();
    QVERIFY(w->st.ViewShown);
    QVERIFY(view.isVisible());
    QVERIFY(!view.CloseTimer->Enabled());
    QTest::mouseClick(view.CloseBitBtn, Qt::LeftButton);  // shown while the bar is open: not blocked
    QVERIFY(!view.isVisible());
    QVERIFY(!w->st.ViewShown);
    dlg->close();
  });
}

// Whatever the window system makes of the size, the strip keeps one row.
void RemoteDlgTest::keepsItsOneRowHeight() {
  WhileOpen(*dlg, {0, 0}, {}, [&] {
    for (bool titleBar : {true, false}) {
      QCOMPARE(dlg->HasTitleBar(), titleBar);
      dlg->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      dlg->resize(317, 60);
      QCOMPARE(dlg->height(), 19);
      dlg->showMinimized();
      dlg->showNormal();
      QCOMPARE(dlg->size(), QSize(317, 19));
      dlg->BarBitBtn->click();
    }
    dlg->close();
  });
}

// The main window and the bar connected as the program connects them.
void RemoteDlgTest::mainWindowRightPressOpensTheBarAndClosingBringsItBack() {
  QTemporaryDir home;
  TMainForm main(w->st, &w->device);
  main.FormCreate(home.path().toStdString() + "/", {});
  main.show();
  main.move(150, 120);
  connect(&main, &TMainForm::remoteBarRequested, dlg.get(), [&] {
    dlg->OpenAt(main.pos(), {!main.UpImage->isHidden(), !main.DownImage->isHidden(), !main.RefUpImage->isHidden(),
                             !main.RefDownImage->isHidden()});
  });
  connect(dlg.get(), &TRemoteDlg::closed, &main, &QWidget::show);
  connect(&main, &TMainForm::remoteCaptionChanged, dlg.get(), &TRemoteDlg::SetCaption);
  main.ShowVolumeImages(true);

  QTest::mouseClick(main.IcoBitBtn, Qt::LeftButton);  // a left click minimises instead
  QVERIFY(!dlg->isVisible());
  main.showNormal();
  main.move(150, 120);

  bool ran = false;
  QTimer stuck;
  QObject::connect(&stuck, &QTimer::timeout, dlg.get(), [&] { dlg->close(); });
  stuck.start(10000);
  QTimer::singleShot(0, dlg.get(), [&] {
    ran = true;
    QVERIFY(!main.isVisible());
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->pos(), QPoint(150, 120));
    QVERIFY(dlg->RightBitBtn->isEnabled() && dlg->DownBitBtn->isEnabled());
    main.ShowDisplayText(Sjis("!1 Rock & Roll"), 0);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Rock & Roll"));
    main.ShowDisplayText(Sjis(".. No.2"), 1);
    QCOMPARE(dlg->windowTitle(), QStringLiteral(".. No.2"));
    main.ClearDisplayCaption();  // Stop's empty caption does not reach the bar
    QCOMPARE(dlg->windowTitle(), QStringLiteral(".. No.2"));
    dlg->move(400, 300);
    dlg->windowHandle()->close();  // the frame's close box
  });
  QTest::mousePress(main.IcoBitBtn, Qt::RightButton);
  QVERIFY(ran);
  QVERIFY(stuck.isActive());
  QVERIFY(!dlg->isVisible());
  QVERIFY(main.isVisible());
  QCOMPARE(main.pos(), QPoint(150, 120));
}

QTEST_MAIN(RemoteDlgTest)
#include "remote_dlg_test.moc"
