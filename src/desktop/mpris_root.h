// The org.mpris.MediaPlayer2 interface of the program's bus object: who it is, its
// desktop entry, Raise and Quit. Made and owned by MprisService; UI thread.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace lyran {

class MprisService;

class MprisRoot : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  explicit MprisRoot(MprisService* service);

  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("LYRAN95"); }
  QString DesktopEntry() const { return QStringLiteral("lyran95"); }
  QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList SupportedMimeTypes() const { return {QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi")}; }

 public slots:
  void Raise();
  void Quit();

 private:
  MprisService* service_;
};

}  // namespace lyran
