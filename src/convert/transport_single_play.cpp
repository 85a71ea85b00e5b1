/*
 * Forwards each single-play path unchanged to the transport.
 */
#include "convert/transport_single_play.h"

#include "player/transport.h"

namespace lyran {

// Holds only a reference, so the transport must outlive this object.
TransportSinglePlay::TransportSinglePlay(Transport& transport) : transport_(transport) {}

void TransportSinglePlay::PlayAlone(const std::string& path) { transport_.PlayAlone(path); }

}  // namespace lyran
