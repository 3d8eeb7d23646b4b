#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <cmath>

#include <sys/stat.h>

#include "scene/ImageUtils.h"
#include "support/TempDir.h"

using namespace scene;

namespace {

// White on the left half, black on the right, opaque.
QImage stepEdge(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h, Qt::white);
  return img;
}

}  // namespace

TEST(ImageUtils, BlurAtRadiusOneOrLessLeavesThePicture) {
  const QImage img = stepEdge(40, 10);
  for (double r : {-5.0, 0.0, 0.5, 1.0}) EXPECT_EQ(gaussianBlur(img, r), img) << r;
  EXPECT_TRUE(gaussianBlur(QImage(), 10).isNull());
}

TEST(ImageUtils, BlurredStepIsMonotonicCentredAndOfTheRightWidth) {
  const int w = 200;
  const QImage out = gaussianBlur(stepEdge(w, 30), 10, BlurEdges::Clamp);
  ASSERT_EQ(out.size(), QSize(w, 30));
  const int y = 15;
  for (int x = 1; x < w; ++x) EXPECT_LE(qRed(out.pixel(x, y)), qRed(out.pixel(x - 1, y))) << x;
  // Symmetric about the edge between columns 99 and 100.
  for (int d = 0; d < 40; ++d)
    EXPECT_NEAR(qRed(out.pixel(99 - d, y)) + qRed(out.pixel(100 + d, y)), 255, 3) << d;
  // Sigma = radius: one sigma inside the edge the Gaussian's integral is 84 %.
  EXPECT_NEAR(qRed(out.pixel(100 - 10, y)), 0.84 * 255, 8);
  EXPECT_NEAR(qRed(out.pixel(100 + 10, y)), 0.16 * 255, 8);
  // A bigger radius spreads further.
  const QImage wider = gaussianBlur(stepEdge(w, 30), 20, BlurEdges::Clamp);
  EXPECT_GT(qRed(wider.pixel(125, y)), qRed(out.pixel(125, y)) + 10);
}

TEST(ImageUtils, FlatPictureStaysFlatAndEdgesFadeWhenTransparent) {
  QImage flat(120, 80, QImage::Format_ARGB32_Premultiplied);
  flat.fill(QColor(40, 120, 200));
  const QImage clamped = gaussianBlur(flat, 15, BlurEdges::Clamp);
  for (QPoint p : {QPoint(0, 0), QPoint(60, 40), QPoint(119, 79)}) EXPECT_EQ(clamped.pixel(p), flat.pixel(p));

  // The default leaves nothing outside the picture: its border fades.
  const QImage faded = gaussianBlur(flat, 15);
  ASSERT_EQ(faded.size(), flat.size());
  EXPECT_EQ(faded.pixel(60, 40), flat.pixel(60, 40));  // more than 3 sigma in
  EXPECT_NEAR(qAlpha(faded.pixel(0, 40)), 128, 6);     // half the kernel outside
  EXPECT_LT(qAlpha(faded.pixel(0, 0)), 80);            // three quarters outside
  // Still premultiplied and of the same colour.
  const QColor c = QColor::fromRgba(faded.convertToFormat(QImage::Format_ARGB32).pixel(0, 40));
  EXPECT_NEAR(c.blue(), 200, 4);
  EXPECT_NEAR(c.red(), 40, 4);
}

TEST(ImageUtils, AnyRadiusBlursWithinBoundedWork) {
  // 1e10 once overflowed the box widths, 1e6 took minutes: radii past the
  // picture's reach blur like the widest one that still matters.
  const QImage step = stepEdge(64, 8);
  const QImage widest = gaussianBlur(step, 2.0 * 64 + 2.0);
  for (double radius : {1e6, 1e10, 1e300, double(INFINITY)}) {
    SCOPED_TRACE(radius);
    const QImage blurred = gaussianBlur(step, radius);
    ASSERT_EQ(blurred.size(), step.size());
    EXPECT_EQ(blurred, widest);
  }
  EXPECT_EQ(gaussianBlur(step, double(NAN)), step);
}

TEST(ImageUtils, ScaleCropWriteAndLoad) {
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::red);
  QPainter(&img).fillRect(200, 0, 200, 300, Qt::blue);
  const QImage half = scaledHighQuality(img, {200, 150});
  EXPECT_EQ(half.size(), QSize(200, 150));
  EXPECT_EQ(QColor(half.pixel(10, 75)), QColor(Qt::red));
  EXPECT_EQ(QColor(half.pixel(190, 75)), QColor(Qt::blue));
  EXPECT_EQ(scaledHighQuality(img, {37, 11}).size(), QSize(37, 11));

  EXPECT_EQ(cropped(img, Rect(190, 10, 20, 30)).size(), QSize(20, 30));
  EXPECT_EQ(cropped(img, Rect(390, 290, 50, 50)).size(), QSize(10, 10));  // clipped to the picture
  EXPECT_EQ(cropped(img, Rect(10.4, 0, 20.2, 5)).size(), QSize(21, 5));   // partly covered pixels kept
  EXPECT_TRUE(cropped(img, Rect(500, 0, 10, 10)).isNull());

  qtest::TempHome home;
  const QString path = home.file("pic.png");
  ASSERT_TRUE(writePngAtomically(img, path));
  const QImage back = loadImage(path);
  EXPECT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(back.size(), img.size());
  EXPECT_EQ(QColor(back.pixel(300, 10)), QColor(Qt::blue));
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"pic.png"});  // no temporary left
  EXPECT_FALSE(writePngAtomically(img, home.file("missing/folder/pic.png")));
  EXPECT_FALSE(writePngAtomically(QImage(), home.file("x.png")));
  EXPECT_TRUE(loadImage(home.file("none.png")).isNull());
  QFile junk(home.file("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  EXPECT_TRUE(loadImage(junk.fileName()).isNull());
}

TEST(ImageUtils, PicturesAreReadWithinBoundedSizesAndProportions) {
  qtest::TempHome home;
  struct Case {
    QSize stored;
    QSize read;
  };
  const Case cases[] = {
      {{1, 100}, {1, 32}},         // a sliver keeps its middle
      {{20000, 10}, {128, 4}},     // wider than 32:1 once scaled down
      {{9000, 300}, {8192, 273}},  // longer than the longest side
      {{300, 9000}, {273, 8192}},  //
      {{640, 480}, {640, 480}},    // anything ordinary as it is
      {{8192, 256}, {8192, 256}},  // at both bounds
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored.width() << "x" << c.stored.height());
    QImage picture(c.stored, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString path = home.file("p.png");
    ASSERT_TRUE(picture.save(path, "PNG"));
    EXPECT_EQ(scene::loadImage(path).size(), c.read);
  }
  // Never anything but a plain file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("fifo.png")).constData(), 0600), 0);
  EXPECT_TRUE(scene::loadImage(home.file("fifo.png")).isNull());
}
