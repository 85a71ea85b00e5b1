/*
 * Forwards the bus's property reads and method calls to the service. Reads return the snapshot it
 * last announced; commands only queue work there, so a read straight after one still gives the old
 * state.
 */
#include "desktop/mpris_player.h"

#include "desktop/mpris_service.h"

namespace lyran {

MprisPlayer::MprisPlayer(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayer::PlaybackStatus() const { return service_->PlaybackStatus(); }
QVariantMap MprisPlayer::Metadata() const { return service_->Metadata(); }
double MprisPlayer::Volume() const { return service_->Volume(); }
bool MprisPlayer::CanGoNext() const { return service_->CanGoNext(); }
bool MprisPlayer::CanGoPrevious() const { return service_->CanGoPrevious(); }
// The service rounds to a level: 0.5 times 9 is 4.5, so level 5, read back as 5/9 once announced.
void MprisPlayer::SetVolume(double volume) { service_->SetVolume(volume); }

void MprisPlayer::Play() { service_->Play(); }
void MprisPlayer::Pause() { service_->Pause(); }
void MprisPlayer::PlayPause() { service_->PlayPause(); }
void MprisPlayer::Stop() { service_->Stop(); }
void MprisPlayer::Next() { service_->Next(); }
void MprisPlayer::Previous() { service_->Previous(); }
void MprisPlayer::OpenUri(const QString& Uri) { service_->OpenUri(Uri); }

}  // namespace lyran
