// The record-cover pictures of the two cover themes ("Cover1.png",
// "Cover2.png", each 1920 x 1080, and their square companions
// "Cover1.png.quad" / "Cover2.png.quad": the largest centred square of the
// same picture, as the image store makes them for picked pictures), the
// glow mask "quadshadow.png", the soft ball "softball.png" and the chooser
// icons "ti_cover1.png" and "ti_cover2.png".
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

// Film grain over an opaque picture (keeps gradients from banding).
void addGrain(QImage &img, int amount, uint32_t seed) {
  Lcg rng(seed);
  for (int y = 0; y < img.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int n = static_cast<int>(rng.next() % (2 * amount + 1)) - amount;
      const QRgb c = line[x];
      line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                     std::clamp(qBlue(c) + n, 0, 255));
    }
  }
}

// Cover 1: a retro sunset. A striped sun sinks behind layered dunes under a
// violet-to-amber sky; the design is centred so that the square companion
// holds all of it.
QImage cover1(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = h / 1080.0, cx = w / 2.0;
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(36, 18, 74));
  sky.setColorAt(0.45, QColor(178, 52, 112));
  sky.setColorAt(0.72, QColor(255, 138, 84));
  sky.setColorAt(1.0, QColor(255, 196, 120));
  p.fillRect(img.rect(), sky);

  // The sun, cut by horizontal gaps that widen towards its bottom.
  const double r = 300 * s, sy = 560 * s;
  QPainterPath sun;
  sun.addEllipse(QPointF(cx, sy), r, r);
  QPainterPath gaps;
  for (int i = 0; i < 7; ++i) {
    const double y = sy + (10 + i * 42) * s, gh = (4 + i * 3.2) * s;
    gaps.addRect(QRectF(cx - r, y, 2 * r, gh));
  }
  QLinearGradient sunGrad(0, sy - r, 0, sy + r);
  sunGrad.setColorAt(0, QColor(255, 236, 140));
  sunGrad.setColorAt(1, QColor(255, 92, 110));
  QRadialGradient halo(QPointF(cx, sy), r * 1.8);
  halo.setColorAt(0.55, QColor(255, 200, 140, 110));
  halo.setColorAt(1.0, QColor(255, 200, 140, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(QPointF(cx, sy), r * 1.8, r * 1.8);
  p.setBrush(sunGrad);
  p.drawPath(sun.subtracted(gaps));

  // Dunes: three layers of soft hills, darker towards the viewer.
  const QColor dune[3] = {QColor(120, 40, 96), QColor(72, 24, 72), QColor(30, 12, 40)};
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath hill;
    const double base = (760 + layer * 95) * s;
    hill.moveTo(0, h);
    for (int x = 0; x <= w; x += 8) {
      const double u = x / double(w);
      const double y = base - (std::sin(u * (5.0 + layer * 1.7) + layer * 1.3) * 38 +
                               std::sin(u * (11.0 + layer * 2.3) + layer) * 14) *
                                  s;
      hill.lineTo(x, y);
    }
    hill.lineTo(w, h);
    hill.closeSubpath();
    p.setBrush(dune[layer]);
    p.drawPath(hill);
  }
  // A few stars in the upper sky.
  Lcg rng(17);
  for (int i = 0; i < 90; ++i) {
    const double x = rng.unit() * w, y = rng.unit() * h * 0.35;
    p.setBrush(QColor(255, 240, 255, 60 + int(rng.unit() * 150)));
    const double rr = (0.8 + rng.unit() * 1.6) * s;
    p.drawEllipse(QPointF(x, y), rr, rr);
  }
  p.end();
  addGrain(img, 3, 5);
  return img;
}

// Cover 2: overlapping translucent ribbons in the theme's bar colours
// (coral, yellow, green) over a deep teal ground.
QImage cover2(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = h / 1080.0;
  QRadialGradient ground(QPointF(w * 0.5, h * 0.45), w * 0.7);
  ground.setColorAt(0, QColor(24, 78, 92));
  ground.setColorAt(1, QColor(8, 22, 34));
  p.fillRect(img.rect(), ground);
  const QColor ribbon[4] = {QColor(240, 102, 89, 150), QColor(255, 250, 110, 120), QColor(184, 255, 122, 120),
                            QColor(120, 210, 255, 90)};
  for (int k = 0; k < 4; ++k) {
    for (int strand = 0; strand < 14; ++strand) {
      QPainterPath path;
      const double phase = k * 1.9 + strand * 0.045, amp = (150 + 40 * k) * s;
      const double yc = h * (0.5 + (k - 1.5) * 0.09) + strand * 3.0 * s;
      for (int x = -20; x <= w + 20; x += 10) {
        const double u = x / double(w);
        const double y = yc + std::sin(u * 5.2 + phase) * amp * std::sin(u * 3.1 + k) +
                         std::cos(u * 9.0 + phase * 2) * 24 * s;
        if (x == -20)
          path.moveTo(x, y);
        else
          path.lineTo(x, y);
      }
      QColor c = ribbon[k];
      c.setAlpha(c.alpha() / 3 + (strand == 0 ? 70 : 0));
      p.setPen(QPen(c, (strand == 0 ? 3.0 : 1.6) * s));
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    }
  }
  // A ring in the middle ties the composition to the square crop.
  p.setPen(QPen(QColor(255, 255, 255, 70), 6 * s));
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), 360 * s, 360 * s);
  p.setPen(QPen(QColor(255, 255, 255, 35), 2 * s));
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), 400 * s, 400 * s);
  p.end();
  addGrain(img, 4, 9);
  return img;
}

QImage centreSquare(const QImage &img) {
  const int side = std::min(img.width(), img.height());
  return img.copy((img.width() - side) / 2, (img.height() - side) / 2, side, side);
}

// A soft square glow: opaque in the middle, fading out over the outer band.
// Used as an alpha mask (the theme tints it).
QImage quadShadow(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  const double half = size / 2.0, core = 0.62, edge = 1.0;
  for (int y = 0; y < size; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < size; ++x) {
      // Rounded-square distance (a superellipse) from the centre, 0...1 at the edge.
      const double u = std::abs((x + 0.5 - half) / half), v = std::abs((y + 0.5 - half) / half);
      const double d = std::pow(std::pow(u, 6) + std::pow(v, 6), 1.0 / 6);
      double t = std::clamp((edge - d) / (edge - core), 0.0, 1.0);
      t = t * t * (3 - 2 * t);
      const int a = static_cast<int>(std::lround(t * 255));
      line[x] = qRgba(a, a, a, a);
    }
  }
  return img;
}

// A soft round ball: white, alpha falling off from the centre.
QImage softBall(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  const double half = size / 2.0;
  for (int y = 0; y < size; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5 - half) / half, dy = (y + 0.5 - half) / half;
      const double d2 = dx * dx + dy * dy;
      const double t = d2 >= 1 ? 0 : std::exp(-d2 * 3.2) * (1 - d2);
      const int a = static_cast<int>(std::lround(t * 255));
      line[x] = qRgba(a, a, a, a);
    }
  }
  return img;
}

// Miniatures of the two themes for the chooser.
QImage iconCover1(const QImage &picture) {
  QImage img = picture.scaled(256, 144, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), QColor(255, 255, 255, 40));
  p.setPen(QPen(QColor(255, 255, 255, 180), 2.2, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 12; ++i) {
    const double len = 6 + 40 * std::pow(1 - i / 12.0, 1.5) * (0.6 + 0.4 * std::sin(i * 1.3));
    for (int sgn : {-1, 1}) {
      const double y = 72 + sgn * i * 6.0;
      p.drawLine(QPointF(0, y), QPointF(len, y));
      p.drawLine(QPointF(256, y), QPointF(256 - len, y));
    }
  }
  const QImage square = centreSquare(picture).scaled(92, 92, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  p.drawImage(QPointF(128 - 46, 72 - 46), square);
  return img;
}

QImage iconCover2(const QImage &picture, const QImage &shadow) {
  QImage img = picture.scaled(256, 144, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bars(0, 0, 0, 144);
  bars.setColorAt(0.0, QColor::fromRgbF(0.94, 0.4, 0.35));
  bars.setColorAt(0.67, QColor::fromRgbF(0.94, 0.4, 0.35));
  bars.setColorAt(0.85, QColor::fromRgbF(1.0, 0.98, 0.43));
  bars.setColorAt(1.0, QColor::fromRgbF(0.72, 1.0, 0.48));
  p.setPen(QPen(QBrush(bars), 1.0));
  for (int k = 0; k < 64; ++k) {
    const double hgt = 4 + 34 * std::pow(1 - k / 64.0, 2) * (0.5 + 0.5 * std::abs(std::sin(k * 0.7)));
    p.drawLine(QPointF(128 - k * 2, 144), QPointF(128 - k * 2, 144 - hgt));
    p.drawLine(QPointF(128 + k * 2, 144), QPointF(128 + k * 2, 144 - hgt * 0.9));
  }
  p.setOpacity(0.7);
  p.drawImage(QRectF(128 - 46, 62 - 46, 92, 92), shadow);
  p.setOpacity(1);
  const QImage square = centreSquare(picture).scaled(76, 76, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  p.drawImage(QPointF(128 - 38, 62 - 38), square);
  QFont f("DejaVu Sans");
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 8, 256, 14), Qt::AlignCenter, "Cover 2");
  return img;
}

bool generate(const QString &folder) {
  const QImage c1 = cover1(1920, 1080), c2 = cover2(1920, 1080);
  const QImage shadow = quadShadow(256);
  return resgen::savePng(c1, folder + "Cover1.png") &&
         resgen::savePng(centreSquare(c1), folder + "Cover1.png.quad") &&
         resgen::savePng(c2, folder + "Cover2.png") &&
         resgen::savePng(centreSquare(c2), folder + "Cover2.png.quad") &&
         resgen::savePng(shadow, folder + "quadshadow.png") &&
         resgen::savePng(softBall(128), folder + "softball.png") &&
         resgen::savePng(iconCover1(c1), folder + "ti_cover1.png") &&
         resgen::savePng(iconCover2(c2, shadow), folder + "ti_cover2.png");
}

resgen::Register reg("Cover1.png, Cover2.png, quadshadow.png, softball.png, ti_cover1/2.png", generate);

}  // namespace
