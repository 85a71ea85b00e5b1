// The title of a MIDI file as the add operations put it into a list: the text of the
// first text or sequence name meta event found in the file's head, or the file name.
// The head is gathered as text lines, the way the list files themselves are read. Pure
// functions over bytes plus one file reader; any thread.
#pragma once

#include <string>
#include <string_view>

namespace lyran {

// Collects the head of a file from its bytes, fed in pieces in file order: lines end at
// CR (with one LF after it) or Ctrl-Z; each line gives at most 255 bytes; LF and NUL
// inside a line are data; gathering ends at the first line that gives nothing (a CR or
// Ctrl-Z at its start, or the end of the file) or when 255 bytes are gathered, as nothing
// after those can change the title.
class MidiHeadGatherer {
 public:
  // False once the head is complete: no further bytes are wanted.
  bool Feed(std::string_view bytes);
  bool Complete() const { return complete_; }
  const std::string& Head() const { return head_; }

 private:
  enum class State { LineStart, InLine, AfterCr };
  std::string head_;
  State state_ = State::LineStart;
  bool complete_ = false;
};

// The title chosen from a gathered head: of the first FF 01 and the first FF 03 in it,
// each counting only when the byte after the pair (its one-byte length) is there and not
// 0, the one that comes first gives its text (cut where the head ends); bytes below 0x20
// are removed; when nothing counts, or only spaces remain, the file name stands instead.
std::string MidiTitleFromHead(std::string_view head, std::string_view cp932Path);
// The title of a whole file's bytes.
std::string MidiTitleFromBytes(std::string_view fileBytes, std::string_view cp932Path);
// Reads the file only as far as its head goes. Throws std::runtime_error naming the file
// when it is not a readable regular file (a directory, a device, a pipe that would never
// answer, a file without read permission, one that vanished).
std::string ReadMidiTitle(const std::string& cp932Path);

// The part of a path after its last "/".
std::string_view FileNameOf(std::string_view cp932Path);

}  // namespace lyran
