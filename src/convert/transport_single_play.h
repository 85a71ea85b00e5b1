// TransportSinglePlay: single play for conversion and the list tools, carried out by the
// transport: the main window's Stop, then the file alone as the queue's only line from
// its first position. UI thread.
#pragma once

#include "convert/convert_ports.h"

namespace lyran {

class Transport;

class TransportSinglePlay : public SinglePlayStart {
 public:
  explicit TransportSinglePlay(Transport& transport);
  void PlayAlone(const std::string& path) override;

 private:
  Transport& transport_;
};

}  // namespace lyran
