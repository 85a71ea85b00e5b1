/*
 * Converts the UTF-8 path to CP932 first, so that a name without such a form throws before
 * PlayAlone is reached.
 */
#include "desktop/song_request.h"

#include <stdexcept>

#include "core/cp932.h"

namespace lyran {

void PlayRequestedSong(SinglePlayStart& singlePlay, const QString& path) {
  const std::string utf8 = path.toStdString();
  std::optional<std::string> cp932 = Utf8ToCp932(utf8);
  if (!cp932) {
    throw std::runtime_error("「" + utf8 + "」は名前をシフトJISで表せないため、再生できません");
  }
  singlePlay.PlayAlone(ShortString(*cp932));
}

}  // namespace lyran
