// The program on the session bus as org.mpris.MediaPlayer2.lyran95, so that media keys,
// panels and playerctl drive the bar: every command clicks one of the bar's buttons
// after the bus call has returned, and every change the bar shows goes out as
// PropertiesChanged. Without a session bus it does nothing. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/app_state.h"
#include "desktop/mpris_controls.h"
#include "player/ports.h"
#include "player/run_state.h"
#include "player/sequencer_device.h"

class QAbstractButton;

namespace lyran {

class OutsideCommands;

class MprisService : public QObject {
  Q_OBJECT
 public:
  // run: the transport's run, read only. songSeconds: the length of the file the device
  // has open, when it knows it. commands: what holds back commands while a handler of the
  // program waits.
  MprisService(const AppState& st, const RunState& run, const SequencerDevice& device, const MainView& main,
               MprisControls controls, std::function<std::optional<double>()> songSeconds,
               OutsideCommands& commands,
               QObject* parent = nullptr);
  ~MprisService() override;

  // Takes the object path and the name on the session bus (with an ".instance<pid>"
  // suffix when another copy holds the plain name); false, without a word, when there is
  // no session bus.
  bool Register();

  // What the Player interface reads: what was last announced. The device stops for a
  // moment between a reset signal and its song, and between songs, before the completion
  // notice starts the next; a reader must not see that gap as the end of the run.
  QString PlaybackStatus() const { return shown_.status; }
  QVariantMap Metadata() const { return shown_.metadata; }
  double Volume() const { return shown_.volume; }
  // Whether the bar's Next and Back would act now.
  bool CanGoNext() const { return shown_.canGoNext; }
  bool CanGoPrevious() const { return shown_.canGoPrevious; }

  // Commands; each acts once the bus call has returned (a modal dialog or message box
  // that a handler shows must not hold the caller). While a handler of the program
  // waits in a dialog, Play, Pause, Next and Back are dropped, as pressed at a moment
  // when they mean nothing; Stop and a song to open are done once it is over.
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  void Quit();
  void Raise();
  // The nearest of the ten levels, reached by temporary steps: the reference stays.
  void SetVolume(double volume);
  void OpenUri(const QString& uri);

  // Something the bar shows has changed: PropertiesChanged goes out for what differs,
  // once the current handler has returned.
  void ScheduleRefresh();

 signals:
  void raiseRequested();
  // A local file to play at once in single play (absolute, UTF-8).
  void playRequested(const QString& path);

 private:
  struct Shown {
    QString status;
    QVariantMap metadata;
    double volume = 0.0;
    bool canGoNext = false;
    bool canGoPrevious = false;
  };
  // What the service reads of the run.
  struct Run {
    int songIndex = 0;
    int queueLength = 0;
    bool resetPlaying = false;
  };
  Run CurrentRun() const;
  Shown Current() const;
  DeviceMode ShownMode() const;
  QString CurrentStatus() const;
  QVariantMap CurrentMetadata() const;
  // The actual level / 9; 1.0 while the program does not control the volume.
  double CurrentVolume() const;
  void Refresh();
  enum class WhileBusy { Drop, Keep };
  void Later(WhileBusy whileBusy, std::function<void()> action);
  static void Click(QAbstractButton* button);
  void StepVolumeTo(int level);

  const AppState& st_;
  const RunState& run_;
  const SequencerDevice& device_;
  const MainView& main_;
  MprisControls controls_;
  std::function<std::optional<double>()> songSeconds_;
  OutsideCommands& commands_;
  QString serviceName_;
  bool registered_ = false;
  bool refreshPending_ = false;
  Shown shown_;
};

}  // namespace lyran
