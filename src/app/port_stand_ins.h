// The player's ports answered by windows made at their first use. The player's context
// and the volume model take their ports once, at the start; these stand for the windows
// until then, and each call goes on to the window, made by its holder at the first.
// UI thread only.
#pragma once

#include <string>

#include "app/first_use.h"
#include "convert/convert_ports.h"
#include "player/ports.h"
#include "player/volume_view.h"

namespace lyran {

class TArtsDlg;
class TSelCnvDlg;
class TSelDirDlg;
class TViewDlg;
class TVolDlg;

class ArtistChooserOf : public ArtistChooser {
 public:
  explicit ArtistChooserOf(FirstUse<TArtsDlg>& window) : window_(window) {}
  void ShowArtistDialog() override;

 private:
  FirstUse<TArtsDlg>& window_;
};

class TargetDirectoryChooserOf : public TargetDirectoryChooser {
 public:
  explicit TargetDirectoryChooserOf(FirstUse<TSelCnvDlg>& window) : window_(window) {}
  void ChooseTargetDirectory() override;

 private:
  FirstUse<TSelCnvDlg>& window_;
};

class DirectoryChooserOf : public DirectoryChooser {
 public:
  explicit DirectoryChooserOf(FirstUse<TSelDirDlg>& window) : window_(window) {}
  void ChooseDirectory() override;

 private:
  FirstUse<TSelDirDlg>& window_;
};

// The play list window: made at the player's first call, the first Play or Stop.
class PlayListViewOf : public PlayListView {
 public:
  explicit PlayListViewOf(FirstUse<TViewDlg>& window) : window_(window) {}
  void ClearLines() override;
  void ShowQueueLines(const StringList& queue, QueueLineForm form) override;
  void SetCaption(const std::string& cp932Caption) override;
  void SetPositionText(const std::string& text) override;
  void SelectRow(int row) override;
  void SetDocumentButtons(bool txt, bool doc) override;
  void ShowAndRaise() override;
  void HideWindow() override;
  void MoveTo(int left, int top) override;
  void SetWidthBar(int position) override;
  void ArmCloseTimer(int milliseconds) override;
  void DisableCloseTimer() override;

 private:
  FirstUse<TViewDlg>& window_;
};

// The volume window: made at the level model's first drawing, a song's volume or the
// bar's volume pictures. Once made the window takes the model's view itself.
class VolumeViewOf : public VolumeView {
 public:
  explicit VolumeViewOf(FirstUse<TVolDlg>& window) : window_(window) {}
  void SetDigitDown(int n, bool down) override;
  void SetAllSetAndCloseUp() override;
  void MarkDigit(int n) override;
  void PlaceBesideMainWindow() override;
  void ShowAndRaise() override;
  void CloseWindow() override;

 private:
  FirstUse<TVolDlg>& window_;
};

}  // namespace lyran
