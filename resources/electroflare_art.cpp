// "Space.png": the default background of Electro Flare, a deep-space nebula,
// and the theme's chooser icon "ti_electroflare.png".
//
// The nebula is a fractal value-noise field computed at a quarter of the
// final size (it is soft anyway, and the theme blurs and veils it), coloured
// through a small palette and scaled up; stars and a fine grain are added at
// full size so the picture stays crisp where it matters.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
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

double fbm(double x, double y, uint32_t seed, int octaves = 5) {
  return artcommon::fbm(x, y, seed, octaves, 2.03, 101);
}

QColor mix(const QColor &a, const QColor &b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The nebula field, coloured, at the given (small) size.
QImage nebula(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  const QColor deep(6, 5, 18), violet(70, 28, 110), rose(190, 70, 120), amber(255, 170, 80);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double u = x / double(h), v = y / double(h);
      // Domain warp makes the clouds look like flowing gas rather than blobs.
      const double wx = fbm(u * 2.2 + 3.1, v * 2.2, 7, 3), wy = fbm(u * 2.2, v * 2.2 + 8.3, 11, 3);
      double n = fbm(u * 2.6 + wx * 1.6, v * 2.6 + wy * 1.6, 3);
      // A diagonal band carries most of the glow.
      const double band = std::exp(-std::pow((v - 0.35 - (u - 0.9) * 0.35) * 2.6, 2));
      double d = std::clamp((n - 0.38) * 2.2, 0.0, 1.0) * (0.35 + 0.85 * band);
      QColor c = mix(deep, violet, d * 1.6);
      c = mix(c, rose, (d - 0.45) * 2.2);
      c = mix(c, amber, (d - 0.78) * 3.5);
      line[x] = c.rgb();
    }
  }
  return img;
}

void drawStars(QPainter &p, int w, int h, int count, uint32_t seed, double scale) {
  Lcg rng(seed);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    const double x = rng.unit() * w, y = rng.unit() * h;
    const double mag = std::pow(rng.unit(), 6.0);  // mostly faint, a few bright
    const double r = (0.5 + mag * 2.2) * scale;
    const double tint = rng.unit();
    QColor c =
        tint < 0.3 ? QColor(200, 215, 255) : (tint > 0.85 ? QColor(255, 220, 180) : QColor(255, 255, 255));
    if (mag > 0.25) {
      QRadialGradient g(QPointF(x, y), r * 5);
      QColor halo = c;
      halo.setAlphaF(0.35 * mag);
      g.setColorAt(0, halo);
      g.setColorAt(1, QColor(0, 0, 0, 0));
      p.setBrush(g);
      p.drawEllipse(QPointF(x, y), r * 5, r * 5);
    }
    c.setAlphaF(std::clamp(0.35 + mag * 1.5, 0.0, 1.0));
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y), r, r);
  }
}

QImage spacePicture(int w, int h) {
  QImage img = nebula(w / 4, h / 4).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A faint planet limb in the lower left gives the picture depth.
  QRadialGradient planet(QPointF(w * 0.08, h * 1.55), h * 0.95);
  planet.setColorAt(0.0, QColor(10, 8, 20));
  planet.setColorAt(0.93, QColor(22, 16, 40));
  planet.setColorAt(0.985, QColor(255, 170, 110, 200));
  planet.setColorAt(1.0, QColor(255, 170, 110, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(planet);
  p.drawEllipse(QPointF(w * 0.08, h * 1.55), h * 0.95, h * 0.95);
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  drawStars(p, w, h, w * h / 2600, 42, w / 1920.0);
  p.end();
  // Fine grain so large flat areas do not band after blurring/scaling.
  Lcg rng(99);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int n = static_cast<int>(rng.next() >> 29) - 3;  // -3 ... 4
      const QRgb c = line[x];
      line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                     std::clamp(qBlue(c) + n, 0, 255));
    }
  }
  return img.convertToFormat(QImage::Format_RGB32);
}

// The chooser miniature: the nebula with a glowing oscilloscope curl and the
// theme's title line, as the theme draws them.
QImage icon() {
  QImage img = spacePicture(256, 144).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), QColor(76, 59, 33, 90));
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  QPointF prev;
  const int n = 160;
  for (int i = 0; i < n; ++i) {
    const double a = i * 0.11;
    const double r = 40 * (1 - i / double(n)) + 6;
    const QPointF pt(128 + r * 0.9 * std::sin(a * 1.7) * 1.2, 72 + r * std::cos(a * 2.3) * 0.8);
    if (i > 0) {
      const double f = 1 - i / double(n);
      p.setPen(QPen(QColor::fromRgbF(1, 0.6, 0.1, f), 2.2 * f + 0.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(prev, pt);
    }
    prev = pt;
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QFont f("DejaVu Sans");
  f.setPixelSize(15);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(204, 204, 204));
  p.drawText(QRectF(0, 10, 256, 24), Qt::AlignCenter, "Electro Flare");
  return img;
}

bool generate(const QString &folder) {
  return resgen::savePng(spacePicture(1920, 1080), folder + "Space.png") &&
         resgen::savePng(icon(), folder + "ti_electroflare.png");
}

resgen::Register reg("Space.png, ti_electroflare.png", generate);

}  // namespace
