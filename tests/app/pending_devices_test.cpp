#include "app/pending_devices.h"

#include <QTimer>
#include <QtTest>
#include <cstdlib>

#include "platform/fluid_sequencer.h"
#include "support/midi_file.h"
#include "support/temp_dir.h"
#include "support/transport_world.h"

using namespace lyran;

class PendingDevicesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qputenv("LYRAN95_AUDIO_DRIVER", "file");
    qputenv("LYRAN95_AUDIO_FILE", QByteArray::fromStdString(home.dir() + "out.wav"));
    // A large SoundFont, whose load is still running when the first Open comes.
    qputenv("LYRAN95_SOUNDFONT", "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    home.write("song.mid", test::SimpleSong(60, 4));
  }

  // Before the device is made the sequencer is one with nothing open.
  void beforeItIsMadeNothingIsOpen() {
    PendingDevices devices(home.dir());
    SequencerDevice& device = devices.Sequencer();
    QCOMPARE(device.Mode(), DeviceMode::NotOpen);
    QVERIFY_THROWS_EXCEPTION(DeviceError, device.Play());
    QVERIFY_THROWS_EXCEPTION(DeviceError, device.Stop());
    QVERIFY_THROWS_EXCEPTION(DeviceError, device.Pause());
    device.RequestNotice();
    device.Close();
    QVERIFY(!devices.Made());
    // The volume is the synth's: asking for it makes the device.
    QCOMPARE(devices.Volume().NumDevs(), 1);
    QVERIFY(devices.Made());
  }

  // The devices are ready when the notice of their SoundFont's load is handled, never
  // inside the handler that made them, however soon the load ends; the song then plays
  // without waiting and its notice comes through the pending device.
  void theReadyNoticeComesOnceTheSoundFontHasLoaded() {
    PendingDevices devices(home.dir());
    SequencerDevice& device = devices.Sequencer();
    int readies = 0;
    devices.SetReadyHandler([&] { readies++; });
    int notices = 0;
    device.SetNoticeHandler([&] { notices++; });
    devices.Make();
    QVERIFY(!devices.Ready());
    QCOMPARE(readies, 0);
    QTRY_COMPARE(readies, 1);
    QVERIFY(devices.Ready());
    QVERIFY(devices.Made()->SoundFontLoaded());
    device.SetFileName(home.dir() + "song.mid");
    device.Open();
    QCOMPARE(device.Mode(), DeviceMode::Stopped);
    device.Play();
    device.RequestNotice();
    QCOMPARE(device.Mode(), DeviceMode::Playing);
    device.Stop();
    QTRY_COMPARE(notices, 1);
    device.Close();
    QCOMPARE(device.Mode(), DeviceMode::NotOpen);
    QCOMPARE(readies, 1);
  }

  // A Play that comes while the SoundFont loads is carried out at the ready notice:
  // nothing waits inside it, and the song plays on the real device.
  void aPlayBeforeTheDevicesAreReadyPlaysAtTheReadyNotice() {
    PendingDevices devices(home.dir());
    test::FakeWorld w;
    PlayerContext ctx{w.st,        devices.Sequencer(), w.volume,      w.main,      w.view,
                      w.messages,  w.random,            w.clock,       w.directories, w.artists,
                      w.artistLists, w.openTimer,       w.introTimer};
    test::TransportWorld::QuietSongVolume songVolume;
    SongStarter starter{ctx, songVolume, ""};
    Transport transport{ctx, starter};
    w.st.ProgramDir = w.st.List0FileDir = w.st.List1FileDir = home.dir();
    w.st.settings.PLAYMOD = LIST0;
    w.st.settings.SENDRST = 0;
    home.write("LYRAN.DT0", "Song\t" + home.dir() + "song.mid\t+0\t1\r\n");
    devices.Sequencer().SetNoticeHandler([&] { transport.MediaPlayer1Notify(); });
    transport.WaitForDevices();
    devices.SetReadyHandler([&] { transport.DevicesReady(); });
    devices.Make();
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    transport.PlayBitBtnClick();
    QVERIFY(!timerRan);   // no event loop ran inside the Play
    QCOMPARE(devices.Sequencer().Mode(), DeviceMode::NotOpen);
    QVERIFY(transport.HasWaitingCommands());
    QTRY_COMPARE(devices.Sequencer().Mode(), DeviceMode::Playing);
    QCOMPARE(devices.Sequencer().FileName(), home.dir() + "song.mid");
    QCOMPARE(w.main.caption, std::string("Song"));
    transport.StopBitBtnClick();
    QCOMPARE(devices.Sequencer().Mode(), DeviceMode::NotOpen);
  }

 private:
  test::TempDir home;
};

QTEST_MAIN(PendingDevicesTest)
#include "pending_devices_test.moc"
