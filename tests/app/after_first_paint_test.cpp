#include "app/after_first_paint.h"

#include <QWidget>
#include <QtTest>

using namespace lyran;

namespace {

class PaintedWidget : public QWidget {
 public:
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override { painted = true; }
};

}  // namespace

class AfterFirstPaintTest : public QObject {
  Q_OBJECT

 private slots:
  // The work runs once, and only when the window has been painted.
  void runsOnceAfterTheFirstPaint() {
    PaintedWidget window;
    int runs = 0;
    bool paintedFirst = false;
    RunAfterFirstPaint(window, [&] {
      ++runs;
      paintedFirst = window.painted;
    });
    QTest::qWait(20);
    QCOMPARE(runs, 0);
    window.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintedFirst);
    window.hide();
    window.show();
    QTest::qWait(50);
    QCOMPARE(runs, 1);
  }

  // A window that is never exposed does not hold the work back for ever, and a late
  // expose does not run it again.
  void aWindowNeverShownRunsItAfterTheFallback() {
    PaintedWidget window;
    int runs = 0;
    RunAfterFirstPaint(window, [&] { ++runs; }, 50);
    QTRY_COMPARE(runs, 1);
    window.show();
    QTest::qWait(50);
    QCOMPARE(runs, 1);
  }
};

QTEST_MAIN(AfterFirstPaintTest)
#include "after_first_paint_test.moc"
