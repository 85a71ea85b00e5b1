// The about panel of the setup dialog's customise page (Panel7): the program's picture,
// name and version, and the lines of who made it and where to reach them. Its labels
// and picture show their hints always, whatever USEHNT2 says. UI thread only.
#pragma once

#include <QFrame>

class QLabel;

namespace lyran {

class PictureBox;

class AboutPanel : public QFrame {
  Q_OBJECT
 public:
  explicit AboutPanel(QWidget* parent = nullptr);

  // "LYRAN95 for Linux", the version line and the credit lines, in their order.
  static QString NameLine();
  static QString VersionLine();

  PictureBox* AboutImage;
  QLabel* NameLabel;
  QLabel* VersionLabel;
  QLabel* CreditLabel;
  QLabel* ContactLabel;
};

}  // namespace lyran
