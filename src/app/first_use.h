// Stand-ins for windows made at their first use. The player's context and the other
// windows hold these from the start; the first call makes the window through `target`
// and every call goes on to it. A window nobody has needed yet costs no memory.
#pragma once

#include <functional>
#include <string>

#include "convert/convert_ports.h"
#include "player/ports.h"
#include "player/volume_view.h"

namespace lyran {

class ArtistChooserOf : public ArtistChooser {
 public:
  std::function<ArtistChooser&()> target;
  void ShowArtistDialog() override { target().ShowArtistDialog(); }
};

class TargetDirectoryChooserOf : public TargetDirectoryChooser {
 public:
  std::function<TargetDirectoryChooser&()> target;
  void ChooseTargetDirectory() override { target().ChooseTargetDirectory(); }
};

class DirectoryChooserOf : public DirectoryChooser {
 public:
  std::function<DirectoryChooser&()> target;
  void ChooseDirectory() override { target().ChooseDirectory(); }
};

// The play list window: made at the player's first call, the first Play or Stop.
class PlayListViewOf : public PlayListView {
 public:
  std::function<PlayListView&()> target;
  void ClearLines() override { target().ClearLines(); }
  void ShowQueueLines(const StringList& queue, QueueLineForm form) override { target().ShowQueueLines(queue, form); }
  void SetCaption(const std::string& cp932Caption) override { target().SetCaption(cp932Caption); }
  void SetPositionText(const std::string& text) override { target().SetPositionText(text); }
  void SelectRow(int row) override { target().SelectRow(row); }
  void SetDocumentButtons(bool txt, bool doc) override { target().SetDocumentButtons(txt, doc); }
  void ShowAndRaise() override { target().ShowAndRaise(); }
  void HideWindow() override { target().HideWindow(); }
  void MoveTo(int left, int top) override { target().MoveTo(left, top); }
  void SetWidthBar(int position) override { target().SetWidthBar(position); }
  void ArmCloseTimer(int milliseconds) override { target().ArmCloseTimer(milliseconds); }
  void DisableCloseTimer() override { target().DisableCloseTimer(); }
};

// The volume window: made at the level model's first drawing, a song's volume or the
// bar's volume pictures. Once made the window takes the model's view itself.
class VolumeViewOf : public VolumeView {
 public:
  std::function<VolumeView&()> target;
  void SetDigitDown(int n, bool down) override { target().SetDigitDown(n, down); }
  void SetAllSetAndCloseUp() override { target().SetAllSetAndCloseUp(); }
  void MarkDigit(int n) override { target().MarkDigit(n); }
  void PlaceBesideMainWindow() override { target().PlaceBesideMainWindow(); }
  void ShowAndRaise() override { target().ShowAndRaise(); }
  void CloseWindow() override { target().CloseWindow(); }
};

}  // namespace lyran
