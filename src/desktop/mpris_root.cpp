/*
 * Hands Raise and Quit to the service, which queues both until the bus call has returned.
 */
#include "desktop/mpris_root.h"

#include "desktop/mpris_service.h"

namespace lyran {

MprisRoot::MprisRoot(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

void MprisRoot::Raise() { service_->Raise(); }
void MprisRoot::Quit() { service_->Quit(); }

}  // namespace lyran
