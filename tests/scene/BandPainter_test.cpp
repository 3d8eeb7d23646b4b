// Painting in bands gives the pixels of one painter over the whole bitmap.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <cmath>
#include <functional>
#include <mutex>

#include "scene/BandPainter.h"

using namespace scene;

namespace {

// A noisy picture, so that any shift of a sample shows.
QImage noise(int w, int h) {
  // Premultiplied, like the bitmaps painted into below.
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  quint32 seed = 7;
  for (int y = 0; y < h; ++y) {
    auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // A linear congruential step from a fixed seed, so every run makes the same picture.
      seed = seed * 1664525u + 1013904223u;
      // seed >> 25 is 0 to 127, so alpha lies from 128 to 255 and no pixel is fully clear.
      const int a = 128 + (seed >> 25);
      // The colour is premultiplied because the format stores premultiplied values.
      row[x] = qPremultiply(qRgba(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255, a));
    }
  }
  return img;
}

// A wobbly closed outline like a spectrum ring.
QPainterPath ring(double cx, double cy, double r) {
  QPainterPath path;
  for (int i = 0; i < 400; ++i) {
    // 400 points whose radius swings by up to 25 around r.
    const double a = 2 * M_PI * i / 400, d = r + 25 * std::sin(17.0 * a) * std::cos(5.0 * a);
    const QPointF p(cx + std::sin(a) * d, cy + std::cos(a) * d);
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

}  // namespace

TEST(BandPainter, BandsPaintTheSamePixelsAsOnePainter) {
  const QImage picture = noise(700, 450);
  const QPainterPath outline = ring(700, 420, 330);
  struct Case {
    const char *what;
    QRect area;
    QTransform transform;
    std::function<void(QPainter &)> paint;
  };
  // Each case gives the area its painting reaches and the transform that paintInBands must apply
  // in each band.
  const Case cases[] = {
      {"picture scaled past the edges, translucent", QRect(-40, -30, 1500, 900), QTransform(),
       [&](QPainter &p) {
         p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
         p.setOpacity(0.7);
         // The target has fractional edges and reaches past the bitmap on every side, so band
         // borders cut through smoothed samples.
         p.drawImage(QRectF(-40.5, -30.25, 1500.75, 900.5), picture, QRectF(picture.rect()));
       }},
      {"picture under a scale and an offset, screen blend", QRect(0, 0, 1400, 841),
       QTransform::fromTranslate(3.5, -7.25).scale(1.9, 1.9),
       [&](QPainter &p) {
         p.setRenderHints(QPainter::SmoothPixmapTransform);
         p.setCompositionMode(QPainter::CompositionMode_Screen);
         // Under the transform the target maps to 1.9 times its size plus the offset: x from 3.5
         // to 1400 and y from -7.25 to 840.15, matching the given area.
         p.drawImage(QRectF(0, 0, 735, 446), picture, QRectF(picture.rect()));
       }},
      {"antialiased thick outline with round joins",
       outline.boundingRect().adjusted(-20, -20, 20, 20).toAlignedRect(), QTransform(),
       [&](QPainter &p) {
         QPainterPath own;
         own.addPath(outline);
         p.setRenderHint(QPainter::Antialiasing);
         p.setPen(QPen(QColor(250, 120, 30, 204), 9.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPath(own);
       }},
  };
  for (const Case &c : cases) {
    // Both bitmaps start from the same translucent fill, so blending with what was already there
    // is compared as well.
    QImage once(1400, 841, QImage::Format_ARGB32_Premultiplied);
    once.fill(QColor(20, 40, 60, 200));
    // copy() gives banded its own pixel data; an image that shares its data is declined, as the
    // last test shows.
    QImage banded = once.copy();
    {
      QPainter p(&once);
      p.setTransform(c.transform);
      c.paint(p);
    }
    // A false result would mean paintInBands declined; every case here must be split.
    ASSERT_TRUE(paintInBands(banded, c.area, c.transform, c.paint)) << c.what;
    // An exact comparison: a single differing pixel fails.
    EXPECT_EQ(banded, once) << c.what;
  }
}

// Each band strokes only the part of a closed outline near its rows and the
// bitmap comes out as one stroke of the whole outline would make it: rings
// that cross the bitmap's edges, a jagged one whose runs wrap across the
// closing point, thick and thin lines, small bands.
TEST(BandPainter, BandsStrokingTheirPartOfAnOutlineMatchTheWholeStroke) {
  struct Case {
    double cx, cy, r, jag, width;
    qint64 pixelsPerBand;
  };
  // Each case lists centre, radius, ripple, line width and pixels per band; with 1400-pixel rows,
  // 1 << 12 is about three rows' worth.
  const Case cases[] = {{700, 420, 330, 25, 9.5, 1 << 15},
                        {650, 60, 380, 60, 3, 1 << 14},
                        {200, 700, 500, 140, 22, 1 << 15},
                        {700, 420, 90, 10, 1, 1 << 12}};
  for (const Case &c : cases) {
    QPolygonF points;
    QPainterPath whole;
    for (int i = 0; i < 480; ++i) {
      const double a = 2 * M_PI * i / 480,
                   d = c.r + c.jag * std::sin(23.0 * a) * std::cos(7.0 * a) * ((i % 3) ? 1 : -0.5);
      const QPointF p(c.cx + std::sin(a) * d, c.cy + std::cos(a) * d);
      points << p;
      if (i == 0)
        whole.moveTo(p);
      else
        whole.lineTo(p);
    }
    whole.closeSubpath();
    const QPen pen(QColor(40, 200, 250, 204), c.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto stroke = [&](QPainter &p, const QPainterPath &path) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    };
    QImage once(1400, 841, QImage::Format_ARGB32_Premultiplied);
    once.fill(Qt::transparent);
    QImage banded = once.copy();
    {
      QPainter p(&once);
      stroke(p, whole);
    }
    int parts = 0;
    std::mutex counting;
    ASSERT_TRUE(paintInBands(
        banded, banded.rect(), QTransform(),
        [&](QPainter &p) {
          // The band's top row is read back from the painter's translation and its height from its
          // device, so each band's painter must be shifted up by the band's top.
          const double top = -p.transform().dy(), bottom = top + p.device()->height();
          // A margin of one line width on each side keeps the strokes of points just outside the
          // band, which still reach into it.
          const QPainterPath part = closedOutlineNear(whole, points, top - c.width, bottom + c.width);
          // Fewer elements means the band received a cut piece; the count is kept under the mutex
          // so that calls for different bands cannot lose an increment.
          if (part.elementCount() < whole.elementCount()) {
            std::lock_guard lock(counting);
            ++parts;
          }
          stroke(p, part);
        },
        c.pixelsPerBand));
    EXPECT_GT(parts, 0) << "radius " << c.r;  // some bands did stroke less than the whole
    EXPECT_EQ(banded, once) << "radius " << c.r;
  }
}

TEST(BandPainter, DeclinesWhatItCannotSplit) {
  int calls = 0;
  const auto paint = [&](QPainter &) { ++calls; };
  QImage small(300, 200, QImage::Format_ARGB32_Premultiplied);
  // Each call below must return false, and the paint function must never run.
  EXPECT_FALSE(paintInBands(small, small.rect(), QTransform(), paint));
  QImage other(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
  EXPECT_FALSE(paintInBands(other, other.rect(), QTransform(), paint));
  QImage big(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const QImage sharing = big;  // painting would copy it away from its painter
  // big's pixels are shared with sharing, so it is declined.
  EXPECT_FALSE(paintInBands(big, big.rect(), QTransform(), paint));
  EXPECT_FALSE(paintInBands(big, QRect(-5000, 0, 100, 1080), QTransform(), paint));  // off the bitmap
  // No declined call ran the paint function.
  EXPECT_EQ(calls, 0);
}
