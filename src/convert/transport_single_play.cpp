#include "convert/transport_single_play.h"

#include "player/song_start.h"
#include "player/transport.h"

namespace lyran {

TransportSinglePlay::TransportSinglePlay(AppState& st, Transport& transport, SongStarter& starter)
    : st_(st), transport_(transport), starter_(starter) {}

// The notice that Stop leaves behind arrives after the new file has started and finds
// it playing, so it passes without effect; nothing has to be waited for here.
void TransportSinglePlay::PlayAlone(const std::string& path) {
  transport_.StopBitBtnClick();
  st_.MainListBox.Clear();
  st_.MainListBox.Add(path);
  st_.ResetPlaying = false;
  st_.SongIndex = 0;
  starter_.StartSinglePlay();
}

}  // namespace lyran
