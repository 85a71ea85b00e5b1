// The fakes of the player's ports with the real song start and transport over them, for
// windows and tests that take the transport. AUTOVOL is 0 unless a test sets it, and the
// song volume then is never asked. Header-only; UI thread of the test.
#pragma once

#include <string>

#include "player/song_start.h"
#include "player/transport.h"
#include "support/fakes.h"

namespace lyran::test {

struct TransportWorld : FakeWorld {
  struct QuietSongVolume : SongVolume {
    void ApplySongVolume(const std::string&) override {}
    void RestoreReferenceVolume() override {}
  };
  QuietSongVolume songVolume;
  SongStarter starter{ctx, songVolume, ""};
  Transport transport{ctx, starter};

  // The run at `index` of the queue while a file plays, reached as the play list
  // window reaches it: a choice of the row after it, whose notice stays undelivered.
  void PlayingAt(int index, const std::string& file = "/m/playing.mid") {
    if (device.Mode() == DeviceMode::NotOpen) {
      device.SetFileName(file);
      device.Open();
    }
    transport.ChooseQueueRow(index + 1);
    device.Play();
    device.log.clear();
  }
};

}  // namespace lyran::test
