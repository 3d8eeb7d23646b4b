// "Goniometer.png": the default background of the Goniometer theme, a dim
// studio backdrop (a lit wall fading into the dark, a scope graticule, warm
// out-of-focus lights), and the chooser icon "ti_goniometer.png". (The bumper
// picture "softball.png" is made with the cover artwork.)
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>

#include "art_common.h"
#include "resgen.h"

namespace {

using artcommon::Lcg;

QImage grainTile(uint32_t seed) {
  return artcommon::grainTile(seed, 6);
}

QImage studio(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(width / 1920.0, height / 1080.0);
  const double W = 1920, H = 1080;

  QLinearGradient wall(0, 0, W, H);
  wall.setColorAt(0.0, QColor(18, 22, 34));
  wall.setColorAt(0.5, QColor(30, 40, 58));
  wall.setColorAt(1.0, QColor(10, 12, 20));
  p.fillRect(QRectF(0, 0, W, H), wall);

  // A broad spotlight on the wall behind the trace.
  QRadialGradient spot(QPointF(W / 2, H * 0.46), W * 0.45);
  spot.setColorAt(0.0, QColor(90, 110, 140, 170));
  spot.setColorAt(0.5, QColor(50, 64, 92, 80));
  spot.setColorAt(1.0, QColor(0, 0, 0, 0));
  p.fillRect(QRectF(0, 0, W, H), spot);

  // Floor line with a warm reflection.
  QLinearGradient floor(0, H * 0.78, 0, H);
  floor.setColorAt(0.0, QColor(40, 34, 30, 0));
  floor.setColorAt(0.15, QColor(70, 56, 40, 120));
  floor.setColorAt(1.0, QColor(8, 8, 10, 230));
  p.fillRect(QRectF(0, H * 0.78, W, H * 0.22), floor);

  // The graticule of a stereo scope: rings and the L / R / M / S axes.
  const QPointF c(W / 2, H / 2);
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 4; ++i) {
    p.setPen(QPen(QColor(170, 200, 230, 34), 2));
    p.drawEllipse(c, 110.0 * i, 110.0 * i);
  }
  p.setPen(QPen(QColor(170, 200, 230, 40), 2, Qt::DashLine));
  for (int k = 0; k < 4; ++k) {
    const double a = k * M_PI / 4;
    p.drawLine(c + QPointF(std::cos(a) * 460, std::sin(a) * 460),
               c - QPointF(std::cos(a) * 460, std::sin(a) * 460));
  }

  // Warm bokeh lights.
  Lcg rng(44);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 38; ++i) {
    const QPointF at(rng.unit() * W, H * (0.08 + rng.unit() * 0.6));
    const double r = 18 + rng.unit() * 70;
    QRadialGradient b(at, r);
    const QColor col =
        (i % 3 == 0) ? QColor(255, 200, 90) : (i % 3 == 1 ? QColor(255, 140, 60) : QColor(120, 170, 255));
    QColor inner = col, edge = col;
    inner.setAlpha(static_cast<int>(20 + rng.unit() * 50));
    edge.setAlpha(0);
    b.setColorAt(0.0, inner);
    b.setColorAt(0.8, inner);
    b.setColorAt(1.0, edge);
    p.setBrush(b);
    p.drawEllipse(at, r, r);
  }

  QRadialGradient vignette(c, W * 0.72);
  vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
  vignette.setColorAt(1.0, QColor(0, 0, 0, 170));
  p.fillRect(QRectF(0, 0, W, H), vignette);
  p.resetTransform();
  p.fillRect(img.rect(), QBrush(grainTile(9)));
  p.end();
  return img;
}

// Opaque white in the middle, fading smoothly to nothing at the rim.
QImage softball(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(size / 2.0, size / 2.0), size / 2.0);
  for (int i = 0; i <= 16; ++i) {
    const double t = i / 16.0;
    const double a = std::pow(std::cos(t * M_PI / 2), 2.2);
    g.setColorAt(t, QColor::fromRgbF(1, 1, 1, a));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QRectF(0, 0, size, size));
  p.end();
  return img;
}

QImage icon() {
  QImage img = studio(256, 144);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QColor yellow = QColor::fromRgbF(0.98, 0.91, 0);
  // Bumpers across the middle, with the gap at the centre.
  QImage ball = softball(64);
  {
    QPainter t(&ball);
    t.setCompositionMode(QPainter::CompositionMode_SourceIn);
    t.fillRect(ball.rect(), yellow);
  }
  p.setCompositionMode(QPainter::CompositionMode_Screen);
  p.setOpacity(0.55);
  for (int i = 1; i < 10; ++i) {
    if (i == 5) continue;
    const double x = i * 25.6, s = 90 * std::sin(M_PI * x / 256);
    p.drawImage(QRectF(x - s / 2, 72 - s / 2, s, s), ball);
  }
  p.setOpacity(1);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // A stereo trace: a wobbly, mostly horizontal figure (a wide mono image).
  QPainterPath trace;
  Lcg rng(3);
  for (int j = 0; j <= 240; ++j) {
    const double u = j / 240.0 * 6 * M_PI;
    const double l = std::sin(u) * 0.8 + (rng.unit() - 0.5) * 0.25, r = std::sin(u * 1.03 + 0.3) * 0.75;
    const double a = l * 50, b = r * 50;
    const double x = 128 + (a + b) * 0.7071, y = 72 + (a - b) * 0.7071;
    if (j == 0)
      trace.moveTo(x, y);
    else
      trace.lineTo(x, y);
  }
  QColor traceColour = yellow;
  traceColour.setAlphaF(0.7);
  p.setPen(QPen(traceColour, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);
  QFont font("DejaVu Sans");
  font.setPixelSize(18);
  p.setFont(font);
  p.setPen(yellow);
  p.drawText(QRectF(0, 8, 256, 26), Qt::AlignCenter, "Goniometer");
  p.end();
  return img;
}

resgen::Register goniometerPicture("Goniometer.png", [](const QString &folder) {
  return resgen::savePng(studio(1920, 1080), folder + "Goniometer.png");
});
resgen::Register goniometerIcon("ti_goniometer.png", [](const QString &folder) {
  return resgen::savePng(icon(), folder + "ti_goniometer.png");
});

}  // namespace
