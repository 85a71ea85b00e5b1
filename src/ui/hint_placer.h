// AppShowHint: one application-wide event filter that shows every tooltip of every
// window 20 pixels right of and 20 pixels below the mouse cursor. The text and whether
// a tip shows at all stay the widgets' own. UI thread.
#pragma once

#include <QObject>

namespace lyran {

class HintPlacer : public QObject {
  Q_OBJECT
 public:
  // Installs itself on the application; removed when destroyed.
  explicit HintPlacer(QObject* parent = nullptr);
  ~HintPlacer() override;

  static constexpr int kOffset = 20;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lyran
