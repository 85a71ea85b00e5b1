// TArtsDlg, the modal artist selection of the ARTS mode: artists are moved from the artist
// list to the pickup list, DATA SCAN shows one artist's songs, OK builds the queue. The
// lists live in PlayerContext::artistLists; the widgets only mirror them. UI thread.
#pragma once

#include <QDialog>

#include "player/player_context.h"
#include "player/ports.h"
#include "ui/hint_set.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace lyran {

class TArtsDlg : public QDialog, public ArtistChooser {
  Q_OBJECT
 public:
  explicit TArtsDlg(PlayerContext& ctx, QWidget* parent = nullptr);

  // ArtistChooser: shows the lists as song selection filled them, modally.
  void ShowArtistDialog() override;
  // Hints by USEHNT2 and the lists' font by USEFONT and FONTSIZ, at creation and
  // whenever the setup dialog changes them.
  void SetHintsShown(bool shown);
  void ApplyListFont();

  // Handlers, connected through the guard.
  void GetBitBtnClick();
  void PutBitBtnClick();
  void ArtistListBoxDblClick();
  void PickUpListBoxDblClick();
  void ScanBitBtnClick();
  void OkBitBtnClick();
  void CansBitBtnClick();

  // The controls, each named as the window names it (also its objectName).
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QListWidget* ArtistListBox;
  QListWidget* PickUpListBox;
  QListWidget* DataListBox;
  QPushButton* GetBitBtn;
  QPushButton* PutBitBtn;
  QPushButton* CansBitBtn;
  QPushButton* OkBitBtn;
  QPushButton* ScanBitBtn;

 private:
  void FormCreate();
  QListWidget* AddList(const char* name, int left);
  QPushButton* AddButton(const char* name, const QString& caption, const QString& hint, const QRect& place);
  void ShowLists();

  PlayerContext& ctx_;
  HintSet hints_;
};

}  // namespace lyran
