// The program's connection tables with real windows in this process, offscreen: each
// signal of a table, emitted, clicks exactly its button or calls exactly its handler.
// The windows made at their first use come from the program's own holder, and each one
// made late shows what the setup dialog sent before it was made.
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "app/connections.h"
#include "app/port_stand_ins.h"
#include "core/cp932.h"
#include "desktop/mpris_service.h"
#include "desktop/outside_commands.h"
#include "player/volume_control.h"
#include "support/fakes.h"
#include "support/transport_world.h"
#include "ui/bad_dlg.h"
#include "ui/control_events.h"
#include "ui/open_dialog.h"
#include "ui/picture_box.h"
#include "ui/remote_dlg.h"
#include "ui/set_up_dlg.h"
#include "ui/setup_mode_panel.h"
#include "ui/view_dlg.h"
#include "ui/vol_dlg.h"

namespace {

using namespace lyran;

// Stands in for the Launcher that TViewDlg takes: it starts no process and reports success
// whatever the command is.
class NoLauncher : public Launcher {
 public:
  bool StartDetached(const std::vector<std::string>&) override { return true; }
};

// What a row did, in order: the buttons clicked and the handlers called.
class Log : public QObject {
 public:
  // The log is the connection's context object, so the connection ends with whichever of the two
  // goes first. QAbstractButton::click() does nothing on a disabled button, so an entry also shows
  // that the button was enabled.
  void Watch(QAbstractButton* button, const QString& name) {
    connect(button, &QAbstractButton::clicked, this, [this, name] { entries << name; });
  }
  // The returned function holds a bare pointer to this log, so the log must outlive whatever keeps
  // the function.
  std::function<void()> Handler(const QString& name) {
    return [this, name] { entries << name; };
  }
  // Name and path become one entry joined by a space: the handler named "playChosenFile", called
  // with "a.rcp", notes "playChosenFile a.rcp".
  std::function<void(const std::string&)> PathHandler(const QString& name) {
    return [this, name](const std::string& path) { entries << name + " " + QString::fromStdString(path); };
  }
  // Clicks, handler calls and the notes a table adds all go into this one list, so a row can check
  // their order relative to each other.
  QStringList entries;
};

// Stands for the transport: each handler notes its name.
struct RecordingTransport {
  // Shares the fixture's log instead of keeping its own, so a transport call is ordered against
  // the button click that led to it.
  Log& log;
  void PlayBitBtnClick() { log.entries << "PlayBitBtnClick"; }
  void PauseBitBtnClick() { log.entries << "PauseBitBtnClick"; }
  void StopBitBtnClick() { log.entries << "StopBitBtnClick"; }
  void BackBitBtnClick() { log.entries << "BackBitBtnClick"; }
  void NextBitBtnClick() { log.entries << "NextBitBtnClick"; }
  void ShowPlayListWindow() { log.entries << "ShowPlayListWindow"; }
};

// The bar, the volume model and the two windows that the bar's buttons reach, made and
// joined as the program makes them, in a home of their own. Every button a table may
// click is watched.
struct Windows {
  // The members are all built by the time this body runs. Hooks given to WhenMade here run at the
  // first get(), so neither the volume window nor the play list has to exist yet.
  Windows() {
    FollowMainWindow(main, shared);
    main.FormCreate(home.path().toStdString() + "/", {});
    volume.SetView(&volumeView);
    // The window's buttons do not exist until it is made, so watching them has to wait for this
    // hook. "volume CloseBitBtn" carries a prefix because the play list has a button of the same
    // name.
    volumeWindow.WhenMade([this](TVolDlg& window) {
      ConnectVolumeWindow(window, main, shared);
      log.Watch(window.VolDownSpeedButton, "VolDownSpeedButton");
      log.Watch(window.VolUpSpeedButton, "VolUpSpeedButton");
      log.Watch(window.CloseBitBtn, "volume CloseBitBtn");
    });
    playList.WhenMade([this](TViewDlg& window) {
      ConnectPlayListWindow(window, main, shared);
      log.Watch(window.CloseBitBtn, "play list CloseBitBtn");
    });
    // The object names serve as the log entries, so the expected lists depend on them: renaming a
    // button in the form changes what its rows see.
    for (PictureButton* button :
         {main.BackBitBtn, main.NextBitBtn, main.PlayBitBtn, main.PauseBitBtn, main.StopBitBtn, main.PowBitBtn}) {
      log.Watch(button, button->objectName());
    }
  }

  // Declared first because the members below take references into it; members are destroyed in
  // reverse order, so it also outlives them.
  test::TransportWorld w;
  QTemporaryDir home;
  NoLauncher launcher;
  WindowBroadcasts shared;
  TMainForm main{w.st, &w.device};
  VolumeControl volume{w.ctx};
  // The factory captures this and reads volume when the window is first asked for, not at this
  // line.
  FirstUse<TVolDlg> volumeWindow{[this] { return std::make_unique<TVolDlg>(w.st, volume); }};
  VolumeViewOf volumeView{volumeWindow};
  FirstUse<TViewDlg> playList{[this] { return std::make_unique<TViewDlg>(w.st, w.transport, launcher); }};
  // Destroyed before the windows, which ends the Watch connections: a click during the windows'
  // teardown is no longer noted.
  Log log;
};

// One line of a table: an action on a fixture and the exact list of entries it must leave.
template <typename Fixture>
struct Row {
  const char* what;
  std::function<void(Fixture&)> act;
  // Compared as a whole, order included. An empty list means that the action must leave no entry
  // at all.
  QStringList expected;
  // May be left out of a row; it is then an empty function, which RunRows tests for before
  // calling.
  std::function<void(Fixture&)> prepare;
};

// Runs each row on a fixture of its own; note(fixture, log) adds what the row changed
// beyond the clicks and calls.
template <typename Fixture>
void RunRows(const std::vector<Row<Fixture>>& rows, std::function<void(Fixture&, QStringList&)> note = {}) {
  for (const Row<Fixture>& row : rows) {
    // A new fixture per row keeps windows made, settings written and buttons pressed by one row
    // from reaching the next.
    Fixture f;
    if (row.prepare) row.prepare(f);
    // Compiled in just for fixtures that have Remember(). It must come after prepare, so that what
    // prepare moved or switched counts as the starting state and not as the row's effect.
    if constexpr (requires { f.Remember(); }) f.Remember();
    // Drops what construction and prepare logged, so the comparison starts at the action.
    f.log.entries.clear();
    row.act(f);
    // Delivers events the action left queued before the result is read.
    QCoreApplication::processEvents();
    // Notes are appended after the clicks and calls, so in an expected list they stand last.
    if (note) note(f, f.log.entries);
    // On a failure QVERIFY2 returns from RunRows, so the remaining rows of that table are not run.
    // The row's name and both lists go into the message.
    QVERIFY2(f.log.entries == row.expected,
             qPrintable(QStringLiteral("%1: %2 instead of %3")
                            .arg(QString::fromUtf8(row.what), f.log.entries.join(", "), row.expected.join(", "))));
  }
}

// Accepts null, which IfMade() gives for a window that has not been made; that counts as not
// visible.
bool Visible(QWidget* window) { return window && window->isVisible(); }

}  // namespace

class ConnectionTablesTest : public QObject {
  Q_OBJECT

 private slots:
  void aWindowIsMadeOnceAtItsFirstUseAndWiredThen();
  void aBroadcastReachesTheWindowsMadeSoFarAndThoseMadeLater();
  void mainWindowTable();
  void volumeTable();
  void remoteBarTable();
  void remoteBarCaptionIsTheLastDisplayTextWhenItIsMade();
  void setupDialogTable();
  void setupDialogHintsAndFontReachEveryWindowMade();
  void desktopTable();
};

void ConnectionTablesTest::aWindowIsMadeOnceAtItsFirstUseAndWiredThen() {
  int made = 0;
  QStringList hooks;
  FirstUse<QLabel> label([&] {
    ++made;
    return std::make_unique<QLabel>();
  });
  label.WhenMade([&](QLabel&) { hooks << "first"; });
  label.WhenMade([&](QLabel&) { hooks << "second"; });
  // IfMade() must only look: neither the factory nor a hook may run because of it.
  QVERIFY(!label.IfMade());
  QCOMPARE(made, 0);
  QCOMPARE(hooks, QStringList());
  // The first get() runs the factory and then the hooks in the order they were added; the second
  // get() must return the same object and leave the count at 1.
  QLabel* first = &label.get();
  QCOMPARE(&label.get(), first);
  QCOMPARE(label.IfMade(), first);
  QCOMPARE(made, 1);
  QCOMPARE(hooks, (QStringList{"first", "second"}));
  // The parameter hides the counter of the same name. A hook added once the object exists is
  // called during WhenMade itself, with that same object, hence "late, at once".
  label.WhenMade([&](QLabel& made) { hooks << (&made == first ? "late, at once" : "late, another"); });
  QCOMPARE(hooks, (QStringList{"first", "second", "late, at once"}));
}

void ConnectionTablesTest::aBroadcastReachesTheWindowsMadeSoFarAndThoseMadeLater() {
  Broadcast<QString> caption;
  auto early = std::make_unique<QLabel>();
  QLabel late;
  // The handler reaches the label through the unique_ptr, which is null after reset(). Send must
  // therefore drop this entry once the label is destroyed, or the handler would dereference null.
  caption.Join(early.get(), [&](const QString& text) { early->setText(text); });
  caption.Send(QStringLiteral("one"));
  QCOMPARE(early->text(), QStringLiteral("one"));
  // Joining after a Send calls the handler with the last value, so the label reads "one" without a
  // further Send.
  caption.Join(&late, [&](const QString& text) { late.setText(text); });
  QCOMPARE(late.text(), QStringLiteral("one"));
  early.reset();  // a window that has gone is left out
  caption.Send(QStringLiteral("two"));
  QCOMPARE(late.text(), QStringLiteral("two"));
}

void ConnectionTablesTest::mainWindowTable() {
  // Adds the main window's table to the common fixture. The base is complete before transport and
  // the constructor body use its log.
  struct Main : Windows {
    Main() {
      ConnectMainWindow(main, transport,
                        {log.Handler("getReadyToPlay"), log.Handler("openRemoteBar"), log.Handler("openSetup"),
                         log.Handler("openSinglePlay")});
    }
    RecordingTransport transport{log};
  };
  // In the Play row getReadyToPlay comes before "PlayBitBtn", although the watch on clicked was
  // connected first; connected to that same signal it would be noted second. The setup row shows
  // no click entry because SetUpBitBtn is not among the watched buttons. The play list rows make
  // the window inside the action, so they also cover the wiring done by its hook.
  RunRows<Main>({
      {"Play", [](Main& f) { f.main.PlayBitBtn->click(); }, {"getReadyToPlay", "PlayBitBtn", "PlayBitBtnClick"}},
      {"Pause", [](Main& f) { f.main.PauseBitBtn->click(); }, {"PauseBitBtn", "PauseBitBtnClick"}},
      {"Stop", [](Main& f) { f.main.StopBitBtn->click(); }, {"StopBitBtn", "StopBitBtnClick"}},
      {"Back", [](Main& f) { f.main.BackBitBtn->click(); }, {"BackBitBtn", "BackBitBtnClick"}},
      {"Next", [](Main& f) { f.main.NextBitBtn->click(); }, {"NextBitBtn", "NextBitBtnClick"}},
      {"display", [](Main& f) { emit f.main.playListWindowRequested(); }, {"ShowPlayListWindow"}},
      {"setup", [](Main& f) { f.main.SetUpBitBtn->click(); }, {"openSetup"}},
      {"setup right press", [](Main& f) { emit f.main.SetUpBitBtn->rightPressed(); }, {"openSinglePlay"}},
      {"icon right press", [](Main& f) { emit f.main.remoteBarRequested(); }, {"openRemoteBar"}},
      {"play list Back", [](Main& f) { emit f.playList.get().backRequested(); }, {"BackBitBtn", "BackBitBtnClick"}},
      {"play list Next", [](Main& f) { emit f.playList.get().nextRequested(); }, {"NextBitBtn", "NextBitBtnClick"}},
  });
}

void ConnectionTablesTest::volumeTable() {
  struct Volume : Windows {
    Volume() { ConnectVolumePictures(main, volume, volumeWindow); }
    // Decodes the stored setting, so a step is seen only if it was written to INITVOL.
    int Reference() const { return DecodeVolumeLevel(w.st.settings.INITVOL); }
    // Set after the base is built and before the constructor body, so it holds the level from
    // before the row's action.
    int before = Reference();
  };
  // Turns a pointer to a picture member into a row action that emits the clicked signal of that
  // picture's ControlEvents, in place of a mouse click.
  auto picture = [](PictureBox* TMainForm::*member) {
    return [member](Volume& f) { emit ControlEvents::Of(f.main.*member)->clicked(); };
  };
  // The DownImage and UpImage rows find no volume window at the start. It is made to have its
  // button clicked and must stay hidden, or the note "volume window shown" would join the entry.
  RunRows<Volume>(
      {
          {"VolImage", picture(&TMainForm::VolImage), {"volume window shown"}},
          {"RefDownImage", picture(&TMainForm::RefDownImage), {"reference down"}},
          {"DownImage", picture(&TMainForm::DownImage), {"VolDownSpeedButton"}},
          {"UpImage", picture(&TMainForm::UpImage), {"VolUpSpeedButton"}},
          {"RefUpImage", picture(&TMainForm::RefUpImage), {"reference up"}},
      },
      [](Volume& f, QStringList& log) {
        if (Visible(f.volumeWindow.IfMade())) log << "volume window shown";
        // Exactly one step counts: a jump of two levels, or none, leaves no note and the row
        // fails.
        if (f.Reference() == f.before - 1) log << "reference down";
        if (f.Reference() == f.before + 1) log << "reference up";
      });
}

void ConnectionTablesTest::remoteBarTable() {
  struct Remote : Windows {
    // The callback reads ending each time it is called, so a row's prepare can still set it after
    // the connections are made.
    Remote() { ConnectRemoteBar(remote, main, volumeWindow, playList, shared, [this] { return ending; }); }
    TRemoteDlg remote{w.st, volume};
    bool ending = false;
  };
  // A Qt signal is a public member function, so calling it through the pointer emits it.
  auto emitted = [](void (TRemoteDlg::*signal)()) { return [signal](Remote& f) { (f.remote.*signal)(); }; };
  // The entries are bare button names because this fixture does not connect the main window's
  // table: the click itself is the result. The last row expects nothing, since closing the strip
  // must not bring the bar back while the program ends.
  RunRows<Remote>(
      {
          {"Back", emitted(&TRemoteDlg::backRequested), {"BackBitBtn"}},
          {"Next", emitted(&TRemoteDlg::nextRequested), {"NextBitBtn"}},
          {"Play", emitted(&TRemoteDlg::playRequested), {"PlayBitBtn"}},
          {"Pause", emitted(&TRemoteDlg::pauseRequested), {"PauseBitBtn"}},
          {"Stop", emitted(&TRemoteDlg::stopRequested), {"StopBitBtn"}},
          {"power", emitted(&TRemoteDlg::powerRequested), {"PowBitBtn"}},
          {"temporary down", emitted(&TRemoteDlg::temporaryDownRequested), {"VolDownSpeedButton"}},
          {"temporary up", emitted(&TRemoteDlg::temporaryUpRequested), {"VolUpSpeedButton"}},
          {"play list off", emitted(&TRemoteDlg::playListCloseRequested), {"play list CloseBitBtn"}},
          {"play list on", emitted(&TRemoteDlg::playListShowRequested), {"play list shown"}},
          {"closed", emitted(&TRemoteDlg::closed), {"bar shown"}},
          {"closed while the program ends", emitted(&TRemoteDlg::closed), {}, [](Remote& f) { f.ending = true; }},
      },
      [](Remote& f, QStringList& log) {
        if (Visible(f.playList.IfMade())) log << "play list shown";
        // The fixture does not show the bar itself, so a visible bar is the row's doing.
        if (f.main.isVisible()) log << "bar shown";
      });
}

// Stop empties the bar's display but not the strip's caption, which a strip made after
// it takes all the same.
void ConnectionTablesTest::remoteBarCaptionIsTheLastDisplayTextWhenItIsMade() {
  Windows f;
  // Sent while no strip exists; the text has to be kept for the one made below.
  f.main.ShowDisplayText(Sjis("Evening Bell"), 0);
  f.main.ClearDisplayCaption();
  f.main.ShowIntroPlayEnd();
  FirstUse<TRemoteDlg> remote([&] { return std::make_unique<TRemoteDlg>(f.w.st, f.volume); });
  remote.WhenMade([&](TRemoteDlg& made) {
    ConnectRemoteBar(made, f.main, f.volumeWindow, f.playList, f.shared, [] { return false; });
  });
  // get() returns after the hook has connected the strip, so the caption is already there with no
  // new text sent.
  QCOMPARE(remote.get().windowTitle(), QStringLiteral("Evening Bell"));
  f.main.ShowDisplayText(Sjis(".. No. 2"), 1);
  QCOMPARE(remote.get().windowTitle(), QStringLiteral(".. No. 2"));
}

void ConnectionTablesTest::setupDialogTable() {
  struct Setup : Windows {
    Setup() {
      setup.FormCreate();
      ConnectSetupDialog(setup, main, volumeWindow, checkResult, shared,
                         {log.PathHandler("playChosenFile"), log.PathHandler("playAlone"),
                          log.PathHandler("openDocument"), log.Handler("startIntroTimer")});
      // The log joins the two broadcasts as a window would, so a row sees what the dialog sends
      // without such a window being made.
      shared.otherHints.Join(&log, [this](bool shown) { log.entries << (shown ? "hints on" : "hints off"); });
      shared.listFont.Join(&log, [this] { log.entries << "list font"; });
    }
    bool InFront() const { return main.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    // The state before the row's act.
    void Remember() {
      barPlace = main.pos();
      // Without a volume window volumePlace keeps its default (0, 0), and IfMade() avoids making
      // one just to ask.
      if (TVolDlg* volume = volumeWindow.IfMade()) volumePlace = volume->pos();
      inFront = InFront();
    }
    // Declared before setup, which takes a reference to it.
    OpenDialog open;
    TSetUpDlg setup{w.st, w.volume, main, w.directories, open};
    FirstUse<TBadDlg> checkResult{[this] { return std::make_unique<TBadDlg>(w.st); }};
    QPoint barPlace;
    QPoint volumePlace;
    bool inFront = false;
  };
  // Writes the settings for a fixed place and puts the bar at (0, 0), so that being placed
  // anywhere else shows as a move.
  auto toCorner = [](Setup& f) {
    f.w.st.settings.POSCTRL = 1;
    f.w.st.settings.FIXDPOS = 8;
    f.main.move(0, 0);
  };
  // "volume off, no window" expects an empty list: a request to close must not make the window
  // just to click its button. The intro monitor row fixes an order: Stop, then Play, then the
  // timer.
  RunRows<Setup>(
      {
          {"fixed place", [](Setup& f) { emit f.setup.fixedPlaceChanged(); }, {"bar placed"}, toCorner},
          {"fixed place with the volume window",
           [](Setup& f) { emit f.setup.fixedPlaceChanged(); },
           {"bar placed", "volume window placed"},
           [toCorner](Setup& f) {
             toCorner(f);
             // Makes the window before Remember() runs, so its place at (0, 0) is the one compared
             // afterwards.
             f.volumeWindow.get().move(0, 0);
           }},
          {"in front", [](Setup& f) { emit f.setup.stayOnTopChanged(true); }, {"bar in front"}},
          {"not in front",
           [](Setup& f) { emit f.setup.stayOnTopChanged(false); },
           {"bar not in front"},
           [](Setup& f) { f.main.SetStayOnTop(true); }},
          {"bar's hints", [](Setup& f) { emit f.setup.mainHintsShown(false); }, {"bar's hints off"}},
          {"other hints", [](Setup& f) { emit f.setup.otherHintsShown(false); }, {"hints off"}},
          {"list font", [](Setup& f) { emit f.setup.listFontChanged(); }, {"list font"}},
          {"volume off, no window", [](Setup& f) { emit f.setup.volumeWindowCloseRequested(); }, {}},
          {"volume off",
           [](Setup& f) { emit f.setup.volumeWindowCloseRequested(); },
           {"volume CloseBitBtn"},
           [](Setup& f) { f.volumeWindow.get(); }},
          {"stop", [](Setup& f) { emit f.setup.stopRequested(); }, {"StopBitBtn"}},
          {"intro monitor",
           [](Setup& f) { emit f.setup.introPlayRequested(); },
           {"StopBitBtn", "PlayBitBtn", "startIntroTimer"}},
          {"path check",
           [](Setup& f) { emit f.setup.badLinesChecked({QStringLiteral("gone.mid")}); },
           {"check result gone.mid"}},
          {"single play", [](Setup& f) { emit f.setup.singleFileChosen("a.rcp"); }, {"playChosenFile a.rcp"}},
          {"audition", [](Setup& f) { emit f.setup.auditionRequested("a.mid"); }, {"playAlone a.mid"}},
          {"document", [](Setup& f) { emit f.setup.documentRequested("a.txt"); }, {"openDocument a.txt"}},
          {"bar's mode letter",
           [](Setup& f) {
             // The setting is written before the signal, so the dialog finds 2 whether it reads
             // the setting or the argument.
             f.w.st.settings.PLAYMOD = 2;
             emit f.main.playModeSwitched(2);
           },
           {"mode 2"}},
          {"bar's order picture",
           [](Setup& f) {
             f.w.st.settings.RNDMODE = 1;
             emit f.main.orderModeSwitched(1);
           },
           {"order 1"}},
      },
      [](Setup& f, QStringList& log) {
        // What the row changed, against the state the fixture was in before it.
        if (f.barPlace != f.main.pos()) log << "bar placed";
        if (TVolDlg* volume = f.volumeWindow.IfMade(); volume && volume->pos() != f.volumePlace) {
          log << "volume window placed";
        }
        // Logs a change, not a state. That is why the "not in front" row first sets the bar in
        // front: otherwise there would be no change to see.
        if (f.InFront() != f.inFront) log << (f.InFront() ? "bar in front" : "bar not in front");
        // Runs for every row, so the bar must start with its hints on; an empty hint in the
        // starting state would add this note throughout.
        if (f.main.PlayBitBtn->toolTip().isEmpty()) log << "bar's hints off";
        if (TBadDlg* bad = f.checkResult.IfMade()) {
          for (int i = 0; i < bad->BadListBox->count(); ++i) log << "check result " + bad->BadListBox->item(i)->text();
        }
        // These two read the state as it is, with nothing remembered to compare, so the fixture
        // must start in another mode and order.
        if (f.setup.ModePanel->List2RadioButton->isChecked()) log << "mode 2";
        if (f.setup.ModePanel->Rnd1SpeedButton->isChecked()) log << "order 1";
      });
}

// The setup dialog's hints and list font reach every window that exists, and a window
// made afterwards shows them as well.
void ConnectionTablesTest::setupDialogHintsAndFontReachEveryWindowMade() {
  Windows f;
  OpenDialog open;
  TSetUpDlg setup(f.w.st, f.w.volume, f.main, f.w.directories, open);
  setup.FormCreate();
  FirstUse<TBadDlg> checkResult([&] { return std::make_unique<TBadDlg>(f.w.st); });
  // Added before the result window exists; it joins the broadcasts when checkResult.get() makes it
  // at the end of the test.
  checkResult.WhenMade([&](TBadDlg& bad) { ConnectCheckResult(bad, f.shared); });
  // The handlers are left empty, which is enough here: the test emits just the hints and list font
  // signals.
  ConnectSetupDialog(setup, f.main, f.volumeWindow, checkResult, f.shared, {});
  TRemoteDlg remote(f.w.st, f.volume);
  ConnectRemoteBar(remote, f.main, f.volumeWindow, f.playList, f.shared, [] { return false; });
  TViewDlg& playList = f.playList.get();
  // The hints must be present first, or the checks for empty hints below would pass without
  // proving anything.
  QVERIFY(!remote.ExitBitBtn->toolTip().isEmpty());
  QVERIFY(!playList.CloseBitBtn->toolTip().isEmpty());

  emit setup.otherHintsShown(false);
  QVERIFY(remote.ExitBitBtn->toolTip().isEmpty());
  QVERIFY(playList.CloseBitBtn->toolTip().isEmpty());
  QVERIFY(f.volumeWindow.get().CloseBitBtn->toolTip().isEmpty());  // made afterwards

  const QFont before = playList.ViewListBox->font();
  // listFontChanged carries no value, so the settings have to be in place before it is emitted.
  f.w.st.settings.USEFONT = 1;
  f.w.st.settings.FONTSIZ = 24;
  emit setup.listFontChanged();
  QVERIFY(playList.ViewListBox->font() != before);
  // The result window is made by this get(), after the signal, and must still come up with the new
  // font.
  QCOMPARE(checkResult.get().BadListBox->font(), playList.ViewListBox->font());
}

void ConnectionTablesTest::desktopTable() {
  struct Desktop : Windows {
    Desktop() {
      ConnectDesktop(desktop, main, volumeWindow, log.Handler("raise"),
                     [this](const QString& path) { log.entries << "play " + path; });
    }
    // Declared before desktop, which takes a reference to it.
    OutsideCommands commands;
    MprisService desktop{w.st, w.transport.Run(), w.device, main, DesktopControls(main, volumeWindow),
                         [] { return std::optional<double>(); }, commands};
  };
  // Drives the device directly, so it plays without a button having been clicked. PlayPause must
  // then choose Pause, where on a stopped device it chooses Play.
  auto playing = [](Desktop& f) {
    f.w.device.SetFileName("song.mid");
    f.w.device.Open();
    f.w.device.Play();
  };
  // Starts at level 5 of a scale where 1.0 is level 9. SetVolume(4.0 / 9) asks for level 4, one
  // below, and so one click on the down button; 6.0 / 9 asks for level 6 and gives one click up.
  auto volumeImages = [](Desktop& f) {
    f.main.ShowVolumeImages(true);
    f.w.st.ActualVolume = 5;
  };
  // Each command must go through the button a user would press, Quit through the power button
  // included. Raise and a song to play have no button here and reach their handlers.
  RunRows<Desktop>({
      {"Play", [](Desktop& f) { f.desktop.Play(); }, {"PlayBitBtn"}},
      {"Pause", [](Desktop& f) { f.desktop.Pause(); }, {"PauseBitBtn"}, playing},
      {"PlayPause, stopped", [](Desktop& f) { f.desktop.PlayPause(); }, {"PlayBitBtn"}},
      {"PlayPause, playing", [](Desktop& f) { f.desktop.PlayPause(); }, {"PauseBitBtn"}, playing},
      {"Stop", [](Desktop& f) { f.desktop.Stop(); }, {"StopBitBtn"}},
      {"Next", [](Desktop& f) { f.desktop.Next(); }, {"NextBitBtn"}},
      {"Previous", [](Desktop& f) { f.desktop.Previous(); }, {"BackBitBtn"}},
      {"Quit", [](Desktop& f) { f.desktop.Quit(); }, {"PowBitBtn"}},
      {"Raise", [](Desktop& f) { f.desktop.Raise(); }, {"raise"}},
      {"a song", [](Desktop& f) { emit f.desktop.playRequested(QStringLiteral("/m/a.mid")); }, {"play /m/a.mid"}},
      {"volume down", [](Desktop& f) { f.desktop.SetVolume(4.0 / 9); }, {"VolDownSpeedButton"}, volumeImages},
      {"volume up", [](Desktop& f) { f.desktop.SetVolume(6.0 / 9); }, {"VolUpSpeedButton"}, volumeImages},
  });
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared.
QTEST_MAIN(ConnectionTablesTest)
#include "connection_tables_test.moc"
