// "TheRing.png": the default background of The Ring, a dark nebula around a
// faint glowing halo in the middle of the frame (where the theme draws its
// ring), and the chooser icon "ti_thering.png".
//
// The clouds are a small value-noise field computed at a quarter of the final
// size and scaled up (soft anyway); the stars and the halo are drawn at full
// size.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "art_common.h"
#include "resgen.h"

namespace {

using artcommon::Lcg;

double fbm(double x, double y, uint32_t seed) {
  return artcommon::fbm(x, y, seed, 4, 2.07, 31);
}

// The coloured cloud field at a small size: deep blue-black, with teal and
// magenta gas that gathers loosely around the centre.
QImage clouds(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double u = x / double(h), v = y / double(h);
      const double dx = (x - w / 2.0) / h, dy = (y - h / 2.0) / h;
      const double dist = std::sqrt(dx * dx + dy * dy);
      const double warp = fbm(u * 2.0 + 5.2, v * 2.0, 4);
      const double n1 = fbm(u * 2.4 + warp * 1.3, v * 2.4, 12);
      const double n2 = fbm(u * 3.1, v * 3.1 + warp * 1.5, 27);
      // Gas is densest on a broad band around the halo's radius.
      const double band = std::exp(-std::pow((dist - 0.36) * 3.2, 2));
      const double teal = std::clamp((n1 - 0.42) * 2.6, 0.0, 1.0) * (0.35 + 0.65 * band);
      const double magenta = std::clamp((n2 - 0.5) * 2.4, 0.0, 1.0) * (0.25 + 0.75 * band);
      const double r = 0.02 + 0.55 * magenta + 0.05 * teal;
      const double g = 0.025 + 0.32 * teal + 0.05 * magenta;
      const double b = 0.06 + 0.5 * teal + 0.45 * magenta;
      line[x] = qRgb(static_cast<int>(std::min(r, 1.0) * 255), static_cast<int>(std::min(g, 1.0) * 255),
                     static_cast<int>(std::min(b, 1.0) * 255));
    }
  }
  return img;
}

QImage ringScene(int width, int height) {
  QImage img = clouds(std::max(width / 4, 16), std::max(height / 4, 9))
                   .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(width / 1920.0, height / 1080.0);
  const double W = 1920, H = 1080;
  const QPointF c(W / 2, H / 2);

  Lcg rng(505);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 650; ++i) {
    const double x = rng.unit() * W, y = rng.unit() * H;
    const double r = 0.5 + std::pow(rng.unit(), 3) * 2.2, a = 0.3 + rng.unit() * 0.7;
    p.setBrush(QColor::fromRgbF(0.85 + 0.15 * rng.unit(), 0.9, 1.0, a));
    p.drawEllipse(QPointF(x, y), r, r);
  }

  // The halo: a thin bright annulus inside a broad glow, and a darker core so
  // the texts inside the ring stay readable.
  QRadialGradient glow(c, 560);
  glow.setColorAt(0.0, QColor(0, 0, 0, 120));
  glow.setColorAt(0.45, QColor(0, 0, 0, 40));
  glow.setColorAt(0.60, QColor(60, 170, 230, 70));
  glow.setColorAt(0.64, QColor(170, 230, 255, 120));
  glow.setColorAt(0.68, QColor(60, 170, 230, 60));
  glow.setColorAt(0.85, QColor(40, 60, 140, 20));
  glow.setColorAt(1.0, QColor(0, 0, 0, 0));
  p.setBrush(glow);
  p.drawEllipse(c, 560, 560);

  QRadialGradient vignette(c, W * 0.7);
  vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
  vignette.setColorAt(1.0, QColor(0, 0, 0, 160));
  p.fillRect(QRectF(0, 0, W, H), vignette);
  p.end();
  return img;
}

QImage icon() {
  QImage img = ringScene(256, 144);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor cyan = QColor::fromRgbF(0.2, 0.72, 0.93, 0.8);
  QPainterPath outer, inner;
  Lcg rng(8);
  const int n = 180;
  double held = 0;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n;
    held += ((rng.unit() < 0.2 ? rng.unit() * 12 : rng.unit() * 3) - held) * 0.5;
    const double d = (i == n) ? 0 : held;
    const QPointF po(128 + std::sin(a) * (42 + d), 72 + std::cos(a) * (42 + d));
    const QPointF pi(128 + std::sin(a) * (42 - d), 72 + std::cos(a) * (42 - d));
    if (i == 0) {
      outer.moveTo(po);
      inner.moveTo(pi);
    } else {
      outer.lineTo(po);
      inner.lineTo(pi);
    }
  }
  p.setPen(QPen(cyan, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outer);
  p.drawPath(inner);
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(cyan);
  p.drawText(QRectF(0, 0, 256, 144), Qt::AlignCenter, "The Ring");
  p.end();
  return img;
}

resgen::Register ringPicture("TheRing.png", [](const QString &folder) {
  return resgen::savePng(ringScene(1920, 1080), folder + "TheRing.png");
});
resgen::Register ringIcon("ti_thering.png", [](const QString &folder) {
  return resgen::savePng(icon(), folder + "ti_thering.png");
});

}  // namespace
