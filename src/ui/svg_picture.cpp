#include "ui/svg_picture.h"

#include <QHash>
#include <QSvgRenderer>
#include <memory>

// The resources live in a static library; this pulls them into every program that
// draws a picture.
static void InitPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace lyran {
namespace {

QSvgRenderer* Renderer(const QString& name) {
  static bool initialised = (InitPictureResources(), true);
  (void)initialised;
  static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto renderer = std::make_shared<QSvgRenderer>(QStringLiteral(":/pictures/%1.svg").arg(name));
    it = cache.insert(name, renderer->isValid() ? renderer : nullptr);
  }
  return it.value().get();
}

}  // namespace

void DrawPicture(QPainter& painter, const QString& name, const QRectF& target) {
  if (QSvgRenderer* r = Renderer(name)) r->render(&painter, target);
}

bool PictureExists(const QString& name) { return Renderer(name) != nullptr; }

}  // namespace lyran
