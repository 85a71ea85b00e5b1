// TransportSinglePlay: single play started the way its callers start it: the main
// window's Stop, the file as the queue's only line from position 0 without a reset
// signal playing, then StartSinglePlay. UI thread.
#pragma once

#include "convert/convert_ports.h"
#include "core/app_state.h"

namespace lyran {

class Transport;
class SongStarter;

class TransportSinglePlay : public SinglePlayStart {
 public:
  TransportSinglePlay(AppState& st, Transport& transport, SongStarter& starter);
  void PlayAlone(const std::string& path) override;

 private:
  AppState& st_;
  Transport& transport_;
  SongStarter& starter_;
};

}  // namespace lyran
