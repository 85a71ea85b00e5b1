#include "app/after_first_paint.h"

#include <QWidget>
#include <QtTest>

using namespace lyran;

namespace {

class PaintedWidget : public QWidget {
 public:
  bool painted = false;
  std::function<void()> onPress;

 protected:
  void paintEvent(QPaintEvent*) override { painted = true; }
  void mousePressEvent(QMouseEvent*) override {
    if (onPress) onPress();
  }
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

  // A press that comes before the work's turn (a click right after the window was
  // mapped) runs the work first and then reaches the window.
  void aPressBeforeItsTurnRunsItFirst() {
    PaintedWidget window;
    window.resize(50, 50);
    int runs = 0;
    int runsAtPress = -1;
    window.onPress = [&] { runsAtPress = runs; };
    RunAfterFirstPaint(window, [&] { ++runs; }, 60000);
    window.show();
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(runs, 1);
    QCOMPARE(runsAtPress, 1);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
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
