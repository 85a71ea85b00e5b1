#include "app/pending_devices.h"

#include <QTimer>
#include <QtTest>
#include <cstdlib>

#include "platform/fluid_sequencer.h"
#include "support/midi_file.h"
#include "support/temp_dir.h"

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

  // The first Open waits for the SoundFont with the event loop running; the song then
  // plays and its notice comes through the pending device.
  void theFirstOpenWaitsWithTheEventLoopRunning() {
    PendingDevices devices(home.dir());
    SequencerDevice& device = devices.Sequencer();
    int notices = 0;
    device.SetNoticeHandler([&] { notices++; });
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    device.SetFileName(home.dir() + "song.mid");
    // On a loaded machine the load can end before Open looks: then Open has nothing to
    // wait for and no event runs, which is right too.
    devices.Make();
    const bool loading = !devices.Made()->SoundFontLoaded();
    device.Open();
    if (loading) QVERIFY(timerRan);
    QVERIFY(devices.Made()->SoundFontLoaded());
    QCOMPARE(device.Mode(), DeviceMode::Stopped);
    device.Play();
    device.RequestNotice();
    QCOMPARE(device.Mode(), DeviceMode::Playing);
    device.Stop();
    QTRY_COMPARE(notices, 1);
    device.Close();
    QCOMPARE(device.Mode(), DeviceMode::NotOpen);
  }

 private:
  test::TempDir home;
};

QTEST_MAIN(PendingDevicesTest)
#include "pending_devices_test.moc"
