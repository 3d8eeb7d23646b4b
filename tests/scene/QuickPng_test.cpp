#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include "scene/QuickPng.h"

using namespace scene;

namespace {

// Any pixels, alpha included: every value at the row's start (the filter's
// edge) and random ones after.
QImage noise(int w, int h, QImage::Format format, quint32 seed) {
  QRandomGenerator random(seed);
  QImage image(w, h, format);
  for (int y = 0; y < h; ++y) {
    auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = random.generate();
    if (format == QImage::Format_RGB32)
      for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
  }
  return image;
}

QImage readPng(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, "png");
  return reader.read();
}

}  // namespace

// What is read back from the quick PNG is the picture, bit for bit, in the
// format a PNG of it reads back as.
TEST(QuickPng, ReadsBackAsThePicture) {
  struct Case {
    const char *what;
    QImage picture;
  };
  QImage smooth(301, 7, QImage::Format_ARGB32);
  for (int y = 0; y < smooth.height(); ++y)
    for (int x = 0; x < smooth.width(); ++x)
      smooth.setPixel(x, y, qRgba(x % 256, y * 30, 255 - x % 256, (x * 3) % 256));
  const Case cases[] = {
      {"noise with alpha", noise(97, 33, QImage::Format_ARGB32, 1)},
      {"opaque noise", noise(64, 5, QImage::Format_RGB32, 2)},
      {"one pixel", noise(1, 1, QImage::Format_ARGB32, 3)},
      {"one column", noise(1, 40, QImage::Format_ARGB32, 4)},
      {"a smooth ramp", smooth},
  };
  for (const Case &c : cases) {
    const QByteArray png = quickPng(c.picture);
    ASSERT_FALSE(png.isEmpty()) << c.what;
    const QImage back = readPng(png);
    ASSERT_EQ(back.size(), c.picture.size()) << c.what;
    EXPECT_TRUE(back.convertToFormat(c.picture.format()) == c.picture) << c.what;
    EXPECT_EQ(back.hasAlphaChannel(), c.picture.format() == QImage::Format_ARGB32) << c.what;
  }
}

TEST(QuickPng, DeclinesWhatItDoesNotEncode) {
  EXPECT_TRUE(quickPng(QImage()).isEmpty());
  EXPECT_TRUE(quickPng(noise(8, 8, QImage::Format_ARGB32_Premultiplied, 5)).isEmpty());
  EXPECT_TRUE(quickPng(QImage(8, 8, QImage::Format_Grayscale8)).isEmpty());
}
