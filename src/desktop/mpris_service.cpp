#include "desktop/mpris_service.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/cp932.h"
#include "desktop/mpris_player.h"
#include "desktop/mpris_root.h"
#include "desktop/outside_commands.h"
#include "player/now_playing.h"
#include "player/volume_control.h"

namespace lyran {
namespace {

const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.lyran95");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// List titles are often padded with blanks to line up in the file; the desktop shows
// the words alone.
QString Words(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)).trimmed(); }

}  // namespace

MprisService::MprisService(const AppState& st, const RunState& run, const SequencerDevice& device,
                           const MainView& main, MprisControls controls,
                           std::function<std::optional<double>()> songSeconds, OutsideCommands& commands,
                           QObject* parent)
    : QObject(parent),
      st_(st),
      run_(run),
      device_(device),
      main_(main),
      controls_(controls),
      songSeconds_(std::move(songSeconds)),
      commands_(commands) {
  new MprisRoot(this);
  new MprisPlayer(this);
}

MprisService::~MprisService() {
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(serviceName_);
  bus.unregisterObject(kObjectPath);
}

bool MprisService::Register() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
    std::fprintf(stderr, "lyran95: セッションバスにメディアプレーヤの操作を提供できません\n");
    return false;
  }
  // Another copy on this bus (one started with another runtime directory) keeps the
  // plain name; this one then takes the name the desktop expects of a second instance.
  serviceName_ = kServiceName;
  if (!bus.registerService(serviceName_)) {
    serviceName_ = kServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    if (!bus.registerService(serviceName_)) {
      std::fprintf(stderr, "lyran95: セッションバスの名前 %s を取得できません\n", qPrintable(kServiceName));
      bus.unregisterObject(kObjectPath);
      return false;
    }
  }
  registered_ = true;
  shown_ = Current();
  return true;
}

// The device's mode as the bar stands: a song or reset signal that has just ended on the
// audio thread still plays until its notice has moved the run on, so that the desktop is
// never told of a stop between two songs.
DeviceMode MprisService::ShownMode() const {
  const DeviceMode mode = device_.Mode();
  const RunPhase phase = run_.Phase();
  if (mode == DeviceMode::Stopped && (phase == RunPhase::Song || phase == RunPhase::ResetSignal)) {
    return DeviceMode::Playing;
  }
  return mode;
}

QString MprisService::CurrentStatus() const {
  switch (ShownMode()) {
    case DeviceMode::Playing:
      return QStringLiteral("Playing");
    case DeviceMode::Paused:
      return QStringLiteral("Paused");
    default:
      return QStringLiteral("Stopped");
  }
}

// The song while one is playing or paused; a stopped bar shows no title.
QVariantMap MprisService::CurrentMetadata() const {
  QVariantMap metadata;
  const DeviceMode mode = ShownMode();
  const bool playing = mode == DeviceMode::Playing || mode == DeviceMode::Paused;
  std::optional<NowPlaying> song = playing ? SongAtIndex(st_, run_.SongIndex(), run_.SinglePlay()) : std::nullopt;
  if (!song) {
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack)));
    return metadata;
  }
  metadata.insert(QStringLiteral("mpris:trackid"),
                  QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/lyran95/track/%1").arg(song->index + 1))));
  metadata.insert(QStringLiteral("xesam:title"), Words(song->title));
  if (song->artist) metadata.insert(QStringLiteral("xesam:artist"), QStringList{Words(*song->artist)});
  // While the reset signal plays, the device knows the signal's length, not the song's.
  if (!CurrentRun().resetPlaying && songSeconds_) {
    if (std::optional<double> seconds = songSeconds_(); seconds && *seconds > 0) {
      metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(std::llround(*seconds * 1e6)));
    }
  }
  return metadata;
}

double MprisService::CurrentVolume() const {
  if (!main_.VolumeImagesVisible()) return 1.0;
  return std::clamp<int>(st_.ActualVolume, 0, kMaxVolumeLevel) / double(kMaxVolumeLevel);
}

// The run's state, read here alone.
MprisService::Run MprisService::CurrentRun() const {
  return {run_.SongIndex(), st_.MainListBox.Count(), run_.ResetSignalPlaying()};
}

void MprisService::Later(WhileBusy whileBusy, std::function<void()> action) {
  QTimer::singleShot(0, this, [this, whileBusy, action = std::move(action)] {
    auto acted = [this, action] {
      action();
      ScheduleRefresh();
    };
    if (whileBusy == WhileBusy::Drop) commands_.RunOrDrop(acted);
    else commands_.RunOrKeep(acted);
  });
}

void MprisService::Click(QAbstractButton* button) {
  if (button) button->click();
}

void MprisService::Play() { Later(WhileBusy::Drop, [this] { Click(controls_.play); }); }

void MprisService::Pause() {
  Later(WhileBusy::Drop, [this] {
    if (ShownMode() == DeviceMode::Playing) Click(controls_.pause);
  });
}

void MprisService::PlayPause() {
  Later(WhileBusy::Drop,
        [this] { Click(ShownMode() == DeviceMode::Playing ? controls_.pause : controls_.play); });
}

void MprisService::Stop() { Later(WhileBusy::Keep, [this] { Click(controls_.stop); }); }
void MprisService::Next() { Later(WhileBusy::Drop, [this] { Click(controls_.next); }); }
void MprisService::Previous() { Later(WhileBusy::Drop, [this] { Click(controls_.back); }); }

// Quitting, raising and the volume open no dialog and start nothing: they act at once.
void MprisService::Quit() {
  QTimer::singleShot(0, this, [this] { Click(controls_.power); });
}

void MprisService::Raise() {
  QTimer::singleShot(0, this, [this] { emit raiseRequested(); });
}

void MprisService::SetVolume(double volume) {
  if (!std::isfinite(volume)) return;
  const int level = static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * kMaxVolumeLevel));
  QTimer::singleShot(0, this, [this, level] {
    StepVolumeTo(level);
    ScheduleRefresh();
  });
}

// One temporary step at a time, as the volume window's buttons step; a step the device
// refuses ends the walk.
void MprisService::StepVolumeTo(int level) {
  if (!main_.VolumeImagesVisible()) return;
  for (int steps = 0; steps <= kMaxVolumeLevel && st_.ActualVolume != level; ++steps) {
    const int before = st_.ActualVolume;
    const auto& step = st_.ActualVolume > level ? controls_.volumeDown : controls_.volumeUp;
    if (step) step();
    if (st_.ActualVolume == before) break;
  }
}

void MprisService::OpenUri(const QString& uri) {
  const QUrl url(uri);
  if (!url.isLocalFile()) return;
  Later(WhileBusy::Keep, [this, path = url.toLocalFile()] { emit playRequested(path); });
}

// The bar's Next and Back act only while a song plays, and only where the queue has a
// song after or before it.
MprisService::Shown MprisService::Current() const {
  const Run run = CurrentRun();
  const bool playing = ShownMode() == DeviceMode::Playing;
  return {CurrentStatus(), CurrentMetadata(), CurrentVolume(), playing && run.songIndex < run.queueLength - 1,
          playing && run.songIndex > 0};
}

void MprisService::ScheduleRefresh() {
  if (!registered_ || refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    Refresh();
  });
}

void MprisService::Refresh() {
  const Shown now = Current();
  QVariantMap changed;
  if (now.status != shown_.status) changed.insert(QStringLiteral("PlaybackStatus"), now.status);
  if (now.metadata != shown_.metadata) changed.insert(QStringLiteral("Metadata"), now.metadata);
  if (now.volume != shown_.volume) changed.insert(QStringLiteral("Volume"), now.volume);
  if (now.canGoNext != shown_.canGoNext) changed.insert(QStringLiteral("CanGoNext"), now.canGoNext);
  if (now.canGoPrevious != shown_.canGoPrevious) changed.insert(QStringLiteral("CanGoPrevious"), now.canGoPrevious);
  shown_ = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"));
  signal << kPlayerInterface << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

}  // namespace lyran
