#include "ui/player/PreviewWidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

TEST(PreviewWidget, LargestCentred16by9Rectangle) {
  struct Case {
    QRectF area, fit;
  };
  for (const Case &c : {Case{{0, 0, 1280, 720}, {0, 0, 1280, 720}},
                        Case{{0, 0, 1280, 1000}, {0, 140, 1280, 720}},  // taller: bands above and below
                        Case{{0, 0, 1600, 720}, {160, 0, 1280, 720}},   // wider: bands at the sides
                        Case{{0, 0, 0, 720}, {0, 0, 0, 0}}}) {
    EXPECT_EQ(PreviewWidget::fit16by9(c.area), c.fit) << c.area.width() << "x" << c.area.height();
  }
}

TEST(PreviewWidget, PaintsTheFramePixelForPixelOnBlackBands) {
  PreviewWidget w;
  w.resize(320, 240);  // a 320 x 180 picture with 30 px bands above and below
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_EQ(w.pixelSize(), QSize(320, 180));
  QImage frame(320, 180, QImage::Format_RGB32);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) frame.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
  QSignalSpy first(&w, &PreviewWidget::firstFramePainted);
  w.setFrame(frame);
  ASSERT_TRUE(first.wait(10000));
  const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(10, 230), qRgb(0, 0, 0));
  EXPECT_EQ(shown.copy(0, 30, 320, 180), frame);
  // The frame is shown from the image it came in, not a copy.
  EXPECT_EQ(w.frame().constBits(), frame.constBits());
}

TEST(PreviewWidget, AResizeBurstAsksForAtMostOneSizePerInterval) {
  PreviewWidget w;
  w.resize(320, 180);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTest::qWait(2 * PreviewWidget::kResizeIntervalMs);
  QSignalSpy sizes(&w, &PreviewWidget::pixelSizeChanged);
  for (int width = 336; width <= 432; width += 16) w.resize(width, width * 9 / 16);
  // The first change at once; the rest wait for the interval.
  ASSERT_EQ(sizes.size(), 1);
  EXPECT_EQ(sizes[0][0].toSize(), QSize(336, 189));
  // Then the last size, once.
  ASSERT_TRUE(sizes.wait(10000));
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_EQ(sizes[1][0].toSize(), QSize(432, 243));
  QTest::qWait(2 * PreviewWidget::kResizeIntervalMs);
  EXPECT_EQ(sizes.size(), 2);
}
