// "Snow.png": the default background of the Snow theme, a winter night (moonlit
// sky, stars, layered mountain ridges, a snowy slope with pines); the particle
// shape "snowflake.png" (a six-armed flake whose alpha channel is the shape);
// and the chooser icon "ti_snow.png".
//
// Everything is drawn with QPainter gradients and paths; the only per-pixel
// work is a small grain tile, so generation stays fast in sanitizer builds.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <cstdint>

#include "art_common.h"
#include "resgen.h"

namespace {

using artcommon::Lcg;

QImage grainTile(uint32_t seed) {
  return artcommon::grainTile(seed, 10);
}

// A ridge line across the width: a sum of a few sines with a seeded phase.
QPainterPath ridge(double w, double h, double base, double amp, uint32_t seed, double bottom) {
  Lcg rng(seed);
  const double p1 = rng.unit() * 6.28, p2 = rng.unit() * 6.28, p3 = rng.unit() * 6.28;
  QPainterPath path;
  path.moveTo(0, bottom);
  const int steps = 96;
  for (int i = 0; i <= steps; ++i) {
    const double x = w * i / steps, u = double(i) / steps;
    const double y = base - amp * (0.55 * std::sin(u * 5.1 + p1) + 0.3 * std::sin(u * 11.7 + p2) +
                                   0.15 * std::abs(std::sin(u * 23.0 + p3)));
    path.lineTo(x, y * h / 1080.0);
  }
  path.lineTo(w, bottom);
  path.closeSubpath();
  return path;
}

// One pine silhouette with snow on its tiers, base centre (x, y), height s.
void pine(QPainter &p, double x, double y, double s, const QColor &dark, const QColor &snow) {
  const int tiers = 4;
  for (int t = 0; t < tiers; ++t) {
    const double top = y - s + t * s * 0.22, bottom = top + s * 0.3;
    const double half = s * (0.14 + 0.08 * t);
    QPainterPath tri;
    tri.moveTo(x, top);
    tri.lineTo(x + half, bottom);
    tri.lineTo(x - half, bottom);
    tri.closeSubpath();
    p.fillPath(tri, dark);
    QPainterPath cap;
    cap.moveTo(x, top);
    cap.lineTo(x + half * 0.45, top + (bottom - top) * 0.45);
    cap.quadTo(x, top + (bottom - top) * 0.35, x - half * 0.45, top + (bottom - top) * 0.45);
    cap.closeSubpath();
    p.fillPath(cap, snow);
  }
  p.fillRect(QRectF(x - s * 0.025, y - s * 0.06, s * 0.05, s * 0.06), dark);
}

// The night scene at any size (drawn in 1920 x 1080 units).
QImage winterNight(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(width / 1920.0, height / 1080.0);
  const double W = 1920, H = 1080;

  QLinearGradient sky(0, 0, 0, H);
  sky.setColorAt(0.0, QColor(6, 10, 32));
  sky.setColorAt(0.45, QColor(22, 40, 84));
  sky.setColorAt(0.75, QColor(70, 96, 150));
  sky.setColorAt(1.0, QColor(150, 170, 205));
  p.fillRect(QRectF(0, 0, W, H), sky);

  // Stars, fewer near the horizon.
  Lcg rng(2017);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 420; ++i) {
    const double x = rng.unit() * W, y = std::pow(rng.unit(), 1.6) * H * 0.65;
    const double r = 0.6 + rng.unit() * 1.6, a = 0.35 + rng.unit() * 0.65;
    p.setBrush(QColor::fromRgbF(0.9, 0.93, 1.0, a * (1.0 - y / (H * 0.8))));
    p.drawEllipse(QPointF(x, y), r, r);
  }

  // Moon with a wide halo.
  const QPointF moon(1420, 230);
  QRadialGradient halo(moon, 420);
  halo.setColorAt(0.0, QColor(220, 230, 255, 150));
  halo.setColorAt(0.15, QColor(170, 190, 240, 70));
  halo.setColorAt(1.0, QColor(120, 140, 220, 0));
  p.setBrush(halo);
  p.drawEllipse(moon, 420, 420);
  QRadialGradient disc(moon + QPointF(-18, -18), 80);
  disc.setColorAt(0.0, QColor(255, 255, 250));
  disc.setColorAt(1.0, QColor(215, 222, 240));
  p.setBrush(disc);
  p.drawEllipse(moon, 62, 62);

  // Ridges, far (pale, hazy) to near (dark).
  p.fillPath(ridge(W, H, 640, 150, 11, H), QColor(78, 98, 148));
  p.fillPath(ridge(W, H, 720, 120, 23, H), QColor(50, 66, 112));
  p.fillPath(ridge(W, H, 800, 90, 37, H), QColor(32, 44, 82));

  // The snowy slope in front, lit from the moon's side.
  QPainterPath slope;
  slope.moveTo(0, 900);
  slope.cubicTo(520, 820, 1100, 880, 1920, 820);
  slope.lineTo(W, H);
  slope.lineTo(0, H);
  slope.closeSubpath();
  QLinearGradient snow(0, 820, 0, H);
  snow.setColorAt(0.0, QColor(214, 226, 246));
  snow.setColorAt(1.0, QColor(140, 160, 200));
  p.fillPath(slope, snow);

  // Pines along the slope, with a few in the foreground.
  const QColor dark(14, 22, 40), snowCap(205, 218, 240);
  Lcg trees(7);
  for (int i = 0; i < 22; ++i) {
    const double x = trees.unit() * W;
    const double base = 900 - 70 * (x / W) + trees.unit() * 30;
    pine(p, x, base, 90 + trees.unit() * 110, dark, snowCap);
  }
  pine(p, 150, 1080, 520, dark, snowCap);
  pine(p, 330, 1080, 360, dark, snowCap);
  pine(p, 1780, 1080, 470, dark, snowCap);

  // A soft vignette and the grain.
  QRadialGradient vignette(QPointF(W / 2, H / 2), W * 0.75);
  vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
  vignette.setColorAt(1.0, QColor(0, 0, 10, 120));
  p.fillRect(QRectF(0, 0, W, H), vignette);
  p.resetTransform();
  p.fillRect(img.rect(), QBrush(grainTile(5)));
  p.end();
  return img;
}

// The flake: six arms with two pairs of side branches each, round ends, and a
// hexagonal centre. White with the shape in the alpha channel.
QImage snowflake(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(size / 2.0, size / 2.0);
  p.scale(size / 256.0, size / 256.0);
  const double arm = 118;
  QPen main(Qt::white, 15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QPen side(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (int k = 0; k < 6; ++k) {
    p.save();
    p.rotate(k * 60.0);
    p.setPen(main);
    p.drawLine(QPointF(0, 0), QPointF(0, -arm + 8));
    p.setPen(side);
    for (const auto &[at, len] : {std::pair{0.42, 40.0}, std::pair{0.7, 26.0}}) {
      const QPointF root(0, -arm * at);
      const double dx = len * std::sin(M_PI / 3), dy = len * std::cos(M_PI / 3);
      p.drawLine(root, root + QPointF(dx, -dy));
      p.drawLine(root, root + QPointF(-dx, -dy));
    }
    p.restore();
  }
  QPolygonF hex;
  for (int k = 0; k < 6; ++k) hex << QPointF(24 * std::sin(k * M_PI / 3), -24 * std::cos(k * M_PI / 3));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPolygon(hex);
  p.end();
  return img;
}

QImage icon() {
  QImage img = winterNight(256, 144);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.fillRect(img.rect(), QColor(255, 255, 255, 60));
  const QImage flake = snowflake(64);
  Lcg rng(99);
  for (int i = 0; i < 34; ++i) {
    const double s = 4 + rng.unit() * 12;
    p.setOpacity(0.5 + rng.unit() * 0.5);
    p.drawImage(QRectF(rng.unit() * 256 - s / 2, rng.unit() * 144 - s / 2, s, s), flake);
  }
  p.setOpacity(1);
  QFont font("DejaVu Sans Mono");
  font.setBold(true);
  font.setPixelSize(26);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, 256, 144), Qt::AlignCenter, "Snow");
  p.end();
  return img;
}

resgen::Register snowPicture("Snow.png", [](const QString &folder) {
  return resgen::savePng(winterNight(1920, 1080), folder + "Snow.png");
});
resgen::Register snowflakePicture("snowflake.png", [](const QString &folder) {
  return resgen::savePng(snowflake(256), folder + "snowflake.png");
});
resgen::Register snowIcon("ti_snow.png", [](const QString &folder) {
  return resgen::savePng(icon(), folder + "ti_snow.png");
});

}  // namespace
