// The org.mpris.MediaPlayer2.Player interface of the program's bus object: the
// transport commands, the playback status, the current song and the volume. Seeking is
// not offered. Made and owned by MprisService; UI thread.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace lyran {

class MprisService;

class MprisPlayer : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanControl)
  Q_PROPERTY(bool CanPause READ CanControl)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  explicit MprisPlayer(MprisService* service);

  QString PlaybackStatus() const;
  QVariantMap Metadata() const;
  double Volume() const;
  void SetVolume(double volume);
  double Rate() const { return 1.0; }
  void SetRate(double) {}
  // The device does not tell where in a song it is.
  qlonglong Position() const { return 0; }
  bool CanSeek() const { return false; }
  bool CanGoNext() const;
  bool CanGoPrevious() const;
  bool CanControl() const { return true; }

 public slots:
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  // The bus names the arguments after these parameters.
  void Seek(qlonglong Offset) { Q_UNUSED(Offset) }
  void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) { Q_UNUSED(TrackId) Q_UNUSED(Position) }
  void OpenUri(const QString& Uri);

 private:
  MprisService* service_;
};

}  // namespace lyran
