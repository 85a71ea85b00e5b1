// The program's pictures: small SVG drawings in the resources (":/pictures/<name>.svg"),
// parsed once and drawn at the device's resolution, so they stay crisp at any scale.
// UI thread.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

namespace lyran {

// Draws the picture `name` (e.g. "play_on") into target; an unknown name draws nothing.
void DrawPicture(QPainter& painter, const QString& name, const QRectF& target);
// True when the resources hold a picture of that name.
bool PictureExists(const QString& name);

}  // namespace lyran
