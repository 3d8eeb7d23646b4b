#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "scene/Bars.h"

using namespace scene;

namespace {
QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}
}  // namespace

TEST(Bars, PixelsTakeTheShareOfTheirAreaThatIsCovered) {
  QImage img = blank(8, 8);
  // Half of column 1, all of column 2, half of column 3; rows 2 and 3 fully,
  // a quarter of row 4.
  fillRects(img, {Rect(1.5, 2, 2, 2.25)}, Qt::white);
  const struct {
    int x, y, alpha;
  } cases[] = {{0, 2, 0},  {1, 2, 128}, {2, 2, 255}, {3, 3, 128},
               {2, 4, 64}, {1, 4, 32},  {4, 2, 0},   {2, 5, 0}};
  for (const auto &c : cases) EXPECT_NEAR(qAlpha(img.pixel(c.x, c.y)), c.alpha, 1) << c.x << "," << c.y;
}

TEST(Bars, OverlapsCountOnceAndPartsOutsideThePictureAreCut) {
  QImage img = blank(6, 6);
  fillRects(img, {Rect(-3, -3, 5, 5), Rect(1, 1, 2, 2), Rect(5.5, 0, 4, 10), Rect(2, 2, 0, 3)},
            QColor(255, 0, 0, 255));
  EXPECT_EQ(img.pixel(0, 0), qRgba(255, 0, 0, 255));
  EXPECT_EQ(img.pixel(1, 1), qRgba(255, 0, 0, 255));  // covered twice, still opaque red
  EXPECT_EQ(qAlpha(img.pixel(2, 2)), 255);            // second rectangle only
  EXPECT_NEAR(qAlpha(img.pixel(5, 3)), 128, 1);       // half a column at the edge
  EXPECT_EQ(qAlpha(img.pixel(3, 4)), 0);              // the empty rectangle paints nothing
}

TEST(Bars, BlendsOverThePictureLikeQtsSourceOver) {
  QImage ours = blank(5, 5), qt = blank(5, 5);
  ours.fill(QColor(0, 0, 255, 200));
  qt.fill(QColor(0, 0, 255, 200));
  const QColor colour(255, 128, 0, 100);
  fillRects(ours, {Rect(1, 1, 3, 3)}, colour);
  QPainter(&qt).fillRect(QRect(1, 1, 3, 3), colour);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const QRgb a = ours.pixel(x, y), b = qt.pixel(x, y);
      EXPECT_NEAR(qRed(a), qRed(b), 2);
      EXPECT_NEAR(qGreen(a), qGreen(b), 2);
      EXPECT_NEAR(qBlue(a), qBlue(b), 2);
      EXPECT_NEAR(qAlpha(a), qAlpha(b), 2);
    }
}

TEST(Bars, AVerticalStrokeIsTheRectangleItCovers) {
  EXPECT_EQ(verticalStroke(10, 50, 20, 4), Rect(8, 20, 4, 30));
  EXPECT_EQ(verticalStroke(10, 20, 50, 1), Rect(9.5, 20, 1, 30));
}

// Every pixel fillRects changes lies in reachOf: fractional edges, parts
// outside the picture, empty and non-finite rectangles.
TEST(Bars, ReachHoldsEveryPixelTheRectanglesChange) {
  const std::vector<std::vector<Rect>> cases = {
      {Rect(1.5, 2.25, 2, 2.5)},
      {Rect(-3.7, -1.2, 5, 4), Rect(20.1, 10.9, 0.3, 0.2)},
      {Rect(30, 5, 9, 30)},  // past the right and bottom edges
      {Rect(4, 4, 0, 9), Rect(6, 6, 3, -2), Rect(2, 2, NAN, 3), Rect(5.25, 7, 0.5, 0.5)},
      {},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    QImage img = blank(32, 24);
    fillRects(img, cases[i], Qt::white);
    const QRect reach = reachOf(cases[i]);
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        if (qAlpha(img.pixel(x, y)) != 0) {
          EXPECT_TRUE(reach.contains(x, y)) << "case " << i << " at " << x << "," << y;
        }
      }
    }
  }
  EXPECT_TRUE(reachOf({Rect(4, 4, 0, 9)}).isEmpty());
  EXPECT_EQ(reachOf({Rect(1.5, 2, 2, 2.25)}), QRect(QPoint(1, 2), QPoint(3, 4)));
}

// colourPainted gives exactly what QPainter's SourceIn composition of the
// colours over the area gives, for every alpha, and leaves the rest alone.
TEST(Bars, ColouringPaintedPixelsIsQtsSourceIn) {
  QImage painted(256, 4, QImage::Format_ARGB32_Premultiplied), colours = painted;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 256; ++x) {
      // Every alpha below, including 0 and 255, under colours of every kind
      // (opaque, translucent, transparent).
      painted.setPixel(x, y, qPremultiply(qRgba(x, 255 - x, 77, x)));
      colours.setPixel(x, y,
                       qPremultiply(qRgba((x * 7) & 255, 200, (x * 13) & 255, y == 3 ? 0 : 255 - 60 * y)));
    }
  const QRect area(3, 1, 250, 3);
  QImage ours = painted, qt = painted;
  colourPainted(ours, colours, area);
  {
    QPainter p(&qt);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.drawImage(area, colours, area);
  }
  EXPECT_EQ(ours, qt);
  EXPECT_EQ(ours.pixel(1, 2), painted.pixel(1, 2));  // outside the area
  // Only where both pictures have pixels.
  QImage small = colours.copy(0, 0, 100, 4), cut = painted;
  colourPainted(cut, small, area);
  EXPECT_EQ(cut.pixel(150, 2), painted.pixel(150, 2));
}
