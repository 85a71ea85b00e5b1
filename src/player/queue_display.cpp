/*
 * Formats PlayQueue lines for display as list entries, numbered paths or bare paths.
 * ListDisplayLine and the ListEntry form build the same text but differ on a rank that is not a
 * number: the first lets the exception out, the second shows a question mark.
 */
#include "player/queue_display.h"

#include <cstdio>

#include "core/cp932.h"
#include "playlist/list_entry.h"

namespace lyran {
namespace {

// Rank 1, volume +2 and title Song give "M +2 Song"; a rank outside 0..3 gives '?'.
std::string EntryLine(int rank, std::string_view autoVolume, std::string_view title) {
  static constexpr std::string_view kLetters = "LMSR";
  const char letter = rank >= 0 && rank < 4 ? kLetters[static_cast<std::size_t>(rank)] : '?';
  std::string text(1, letter);
  text += ' ';
  text += autoVolume;
  text += ' ';
  text += title;
  return ShortString(text);
}

// The rank as the queue builders read it: the fourth field, empty (not a number) when
// the line has fewer.
int RankOf(const ListLineFields& fields) {
  return PreferenceRankValue(fields.count >= 4 ? fields.PreferenceRank : std::string_view());
}

}  // namespace

std::string ListDisplayLine(std::string_view queueLine) {
  const ListLineFields fields = SplitListLine(queueLine);
  return EntryLine(RankOf(fields), fields.AutoVolume, fields.Title);
}

std::string QueueDisplayLine(QueueLineForm form, int row, std::string_view queueLine) {
  switch (form) {
    case QueueLineForm::ListEntry: {
      const ListLineFields fields = SplitListLine(queueLine);
      // Stays -1 when RankOf throws, so one bad line still gets its row.
      int rank = -1;
      try {
        rank = RankOf(fields);
      } catch (const std::exception&) {
      }
      return EntryLine(rank, fields.AutoVolume, fields.Title);
    }
    case QueueLineForm::NumberedPath: {
      char number[16];
      // Rows count from 0 but show from 1, padded to three digits: row 0 gives 001, row 1233 gives
      // 1234.
      std::snprintf(number, sizeof number, "%3.3d", row + 1);
      return ShortString(std::string(number) + " " + std::string(queueLine));
    }
    case QueueLineForm::Path:
      break;
  }
  return ShortString(queueLine);
}

}  // namespace lyran
