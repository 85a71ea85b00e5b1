#include "app/port_stand_ins.h"

#include "ui/arts_dlg.h"
#include "ui/sel_cnv_dlg.h"
#include "ui/sel_dir_dlg.h"
#include "ui/view_dlg.h"
#include "ui/vol_dlg.h"

namespace lyran {

void ArtistChooserOf::ShowArtistDialog() { window_.get().ShowArtistDialog(); }

void TargetDirectoryChooserOf::ChooseTargetDirectory() { window_.get().ChooseTargetDirectory(); }

void DirectoryChooserOf::ChooseDirectory() { window_.get().ChooseDirectory(); }

// Whichever of these methods comes first makes the window; the others then reach the same one.
void PlayListViewOf::ClearLines() { window_.get().ClearLines(); }
void PlayListViewOf::ShowQueueLines(const StringList& queue, QueueLineForm form) {
  window_.get().ShowQueueLines(queue, form);
}
void PlayListViewOf::SetCaption(const std::string& cp932Caption) { window_.get().SetCaption(cp932Caption); }
void PlayListViewOf::SetPositionText(const std::string& text) { window_.get().SetPositionText(text); }
void PlayListViewOf::SelectRow(int row) { window_.get().SelectRow(row); }
void PlayListViewOf::SetDocumentButtons(bool txt, bool doc) { window_.get().SetDocumentButtons(txt, doc); }
void PlayListViewOf::ShowAndRaise() { window_.get().ShowAndRaise(); }
// Hiding goes through get() as well, so a hide that comes first still makes the window.
void PlayListViewOf::HideWindow() { window_.get().HideWindow(); }
void PlayListViewOf::MoveTo(int left, int top) { window_.get().MoveTo(left, top); }
void PlayListViewOf::SetWidthBar(int position) { window_.get().SetWidthBar(position); }
void PlayListViewOf::ArmCloseTimer(int milliseconds) { window_.get().ArmCloseTimer(milliseconds); }
void PlayListViewOf::DisableCloseTimer() { window_.get().DisableCloseTimer(); }

void VolumeViewOf::SetDigitDown(int n, bool down) { window_.get().SetDigitDown(n, down); }
void VolumeViewOf::SetAllSetAndCloseUp() { window_.get().SetAllSetAndCloseUp(); }
void VolumeViewOf::MarkDigit(int n) { window_.get().MarkDigit(n); }
void VolumeViewOf::PlaceBesideMainWindow() { window_.get().PlaceBesideMainWindow(); }
void VolumeViewOf::ShowAndRaise() { window_.get().ShowAndRaise(); }
// The holder keeps its object after this call, so a later one reaches the same window.
void VolumeViewOf::CloseWindow() { window_.get().CloseWindow(); }

}  // namespace lyran
