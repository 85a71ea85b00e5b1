#include "desktop/song_request.h"

#include <QAbstractButton>
#include <stdexcept>

#include "core/cp932.h"
#include "player/song_start.h"

namespace lyran {

void PlayRequestedSong(AppState& st, QAbstractButton& stopButton, SongStarter& starter, const QString& path) {
  const std::string utf8 = path.toStdString();
  std::optional<std::string> cp932 = Utf8ToCp932(utf8);
  if (!cp932) {
    throw std::runtime_error("LYRAN95 cannot play " + utf8 + ": its name has no Shift-JIS form.");
  }
  stopButton.click();
  st.MainListBox.Clear();
  st.MainListBox.Add(ShortString(*cp932));
  st.SongIndex = 0;
  st.ResetPlaying = false;
  starter.StartSinglePlay();
}

}  // namespace lyran
