/*
 * Builds the about panel in its constructor: a fixed-size picture on the left, and beside it four
 * text lines made by one helper and stacked in a grid. Nothing changes after that. The name and
 * version texts come from static functions, so they can be had without a panel.
 */
#include "ui/setup_about_panel.h"

#include <QGridLayout>
#include <QLabel>

#include "ui/picture_box.h"

namespace lyran {
namespace {

// The hint goes straight onto the label and not into a HintSet, so no setting switches it off.
// Plain text format keeps Qt from reading characters such as "<" as markup.
QLabel* MakeLine(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setToolTip(hint);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

AboutPanel::AboutPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Panel7"));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  AboutImage = new PictureBox(QStringLiteral("about"), this);
  AboutImage->setObjectName(QStringLiteral("AboutImage"));
  AboutImage->setFixedSize(56, 56);
  AboutImage->setToolTip(QStringLiteral("LYRAN95"));

  NameLabel = MakeLine(this, "NameLabel", NameLine(), QStringLiteral("MIDIファイルを連続再生するBGMプレイヤー"));
  QFont bold = NameLabel->font();
  bold.setBold(true);
  // A quarter larger than the font taken over: 10 points become 12.5.
  bold.setPointSizeF(bold.pointSizeF() * 1.25);
  NameLabel->setFont(bold);
  VersionLabel = MakeLine(this, "VersionLabel", VersionLine(), QStringLiteral("このプログラムの版です"));
  CreditLabel = MakeLine(this, "CreditLabel", QStringLiteral("Made by the LYRAN95 for Linux developers"),
                         QStringLiteral("FluidSynth と General MIDI サウンドフォントで演奏します"));
  ContactLabel = MakeLine(this, "ContactLabel", QStringLiteral("ご意見・不具合はプロジェクトの issue へどうぞ"),
                          QStringLiteral("連絡先はプロジェクトの issue トラッカーです"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(1);
  // The picture spans the four label rows; a fifth line needs a span of 5.
  grid->addWidget(AboutImage, 0, 0, 4, 1, Qt::AlignVCenter);
  grid->addWidget(NameLabel, 0, 1);
  grid->addWidget(VersionLabel, 1, 1);
  grid->addWidget(CreditLabel, 2, 1);
  grid->addWidget(ContactLabel, 3, 1);
  grid->setColumnStretch(1, 1);
}

QString AboutPanel::NameLine() { return QStringLiteral("LYRAN95 for Linux"); }

// LYRAN95_VERSION must be a string literal, since it is joined to "Version " at compile time.
QString AboutPanel::VersionLine() { return QStringLiteral("Version " LYRAN95_VERSION); }

}  // namespace lyran
