#include "playlist/midi_title.h"

#include "core/cp932.h"
#include "core/file_system.h"
#include "playlist/entry_line.h"

namespace lyran {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1A';

// The first FF <kind> pair of the head: it counts when its one-byte length is there and
// not 0; its text is cut where the head ends.
struct MetaText {
  bool counts = false;
  std::size_t at = 0;
  std::string_view text;
};
MetaText FirstMetaText(std::string_view head, char kind) {
  const char pair[2] = {'\xFF', kind};
  MetaText m;
  m.at = head.find(std::string_view(pair, 2));
  if (m.at == std::string_view::npos || m.at + 2 >= head.size()) return m;
  std::size_t length = static_cast<unsigned char>(head[m.at + 2]);
  m.counts = length > 0;
  m.text = head.substr(m.at + 3, length);
  return m;
}

bool OnlySpaces(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

bool MidiHeadGatherer::Feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && !complete_; ++i) {
    const char c = bytes[i];
    if (state_ == State::AfterCr) {
      state_ = State::LineStart;
      if (c == kLf) continue;
    }
    // A CR or Ctrl-Z at a line's start gives an empty line, which ends the head; Ctrl-Z
    // inside a line ends the text. Every byte a line keeps goes into the head, so the
    // head fills up before any line passes 255 bytes.
    if (c == kCtrlZ || (c == kCr && state_ == State::LineStart)) {
      complete_ = true;
    } else if (c == kCr) {
      state_ = State::AfterCr;
    } else {
      state_ = State::InLine;
      head_ += c;
      if (head_.size() == kShortStringMax) complete_ = true;
    }
  }
  return !complete_;
}

std::string MidiTitleFromHead(std::string_view head, std::string_view cp932Path) {
  head = head.substr(0, kShortStringMax);
  const MetaText text = FirstMetaText(head, '\x01');
  const MetaText name = FirstMetaText(head, '\x03');
  const MetaText* chosen = nullptr;
  if (text.counts && name.counts) chosen = text.at < name.at ? &text : &name;
  else if (text.counts) chosen = &text;
  else if (name.counts) chosen = &name;

  std::string title = chosen ? WithoutControlBytes(chosen->text) : std::string();
  if (OnlySpaces(title)) title = WithoutControlBytes(FileNameOf(cp932Path).substr(0, kShortStringMax));
  return title;
}

std::string MidiTitleFromBytes(std::string_view fileBytes, std::string_view cp932Path) {
  MidiHeadGatherer gatherer;
  gatherer.Feed(fileBytes);
  return MidiTitleFromHead(gatherer.Head(), cp932Path);
}

std::string ReadMidiTitle(const std::string& cp932Path) {
  MidiHeadGatherer gatherer;
  ReadFilePieces(cp932Path, [&gatherer](std::string_view piece) { return gatherer.Feed(piece); });
  return MidiTitleFromHead(gatherer.Head(), cp932Path);
}

std::string_view FileNameOf(std::string_view cp932Path) {
  std::size_t slash = FindLastSeparator(cp932Path, '/');
  return slash == std::string_view::npos ? cp932Path : cp932Path.substr(slash + 1);
}

}  // namespace lyran
