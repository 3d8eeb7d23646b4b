// "Bulge.png": the default picture of the Bulger theme, a field of glowing
// halftone dots on a dark ground, their sizes rippling in rings around the
// two places where the lenses sit, crossed by a faint grid, so the lenses'
// magnification reads at a glance. And the theme's chooser icon
// "ti_bulger.png": the picture seen through two strong lenses, with the title.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

#include "lens_art.h"
#include "resgen.h"

namespace {

// Where the theme's lenses sit by default (fractions of the picture).
constexpr double kLens1X = 0.349835, kLens1Y = 0.417492;
constexpr double kLens2X = 0.580858, kLens2Y = 1 - 0.39934;

void paintDots(QPainter &p, double w, double h) {
  const double k = w / 1920.0;
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient ground(0, 0, w, h);
  ground.setColorAt(0.0, QColor(24, 14, 52));
  ground.setColorAt(0.5, QColor(38, 18, 66));
  ground.setColorAt(1.0, QColor(8, 34, 58));
  p.fillRect(QRectF(0, 0, w, h), ground);

  // Soft coloured glows under the lenses.
  const QPointF c1(kLens1X * w, kLens1Y * h), c2(kLens2X * w, kLens2Y * h);
  for (const auto &[c, colour] :
       {std::pair{c1, QColor(255, 70, 170, 90)}, std::pair{c2, QColor(40, 220, 255, 80)}}) {
    QRadialGradient glow(c, h * 0.45);
    glow.setColorAt(0.0, colour);
    glow.setColorAt(1.0, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.fillRect(QRectF(0, 0, w, h), glow);
  }

  // A faint grid, every dot.
  const double step = 30 * k;
  p.setPen(QPen(QColor(255, 255, 255, 22), std::max(1.0, 1.2 * k)));
  for (double x = step / 2; x < w; x += step) p.drawLine(QPointF(x, 0), QPointF(x, h));
  for (double y = step / 2; y < h; y += step) p.drawLine(QPointF(0, y), QPointF(w, y));

  // Halftone dots, hex-packed, their size rippling around both lens places.
  p.setPen(Qt::NoPen);
  const int rows = static_cast<int>(h / (step * 0.92)) + 2, cols = static_cast<int>(w / step) + 2;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      const double x = (i + (j % 2 ? 0.5 : 0.0)) * step, y = j * step * 0.92;
      const double u = x / w, v = y / h;
      const double d1 = std::hypot(x - c1.x(), y - c1.y()) / k, d2 = std::hypot(x - c2.x(), y - c2.y()) / k;
      const double f =
          std::clamp(0.5 + 0.28 * std::sin(d1 / 38.0) + 0.22 * std::sin(d2 / 31.0 + 1.3), 0.0, 1.0);
      const double r = step * 0.47 * (0.22 + 0.78 * f);
      const float hue = static_cast<float>(0.93 - 0.45 * u + 0.08 * std::sin(v * 6.2832 + u * 3.0));
      const lensart::Rgb body = lensart::fromHsv(hue, 0.72f, static_cast<float>(0.55 + 0.45 * f));
      p.setBrush(QColor(lensart::toQRgb(body)));
      p.drawEllipse(QPointF(x, y), r, r);
      // A small highlight gives each dot a glassy sheen.
      p.setBrush(QColor(255, 255, 255, static_cast<int>(60 + 90 * f)));
      p.drawEllipse(QPointF(x - r * 0.32, y - r * 0.32), r * 0.28, r * 0.28);
    }
  }
}

QImage dotsPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  paintDots(p, w, h);
  return image;
}

bool makePicture(const QString &folder) {
  return resgen::savePng(dotsPicture(1920, 1080), folder + "Bulge.png");
}

// The theme's lens: inside radius R (a fraction of the width) the picture is
// read at c + (p - c) * f^2 with f = 1 - ((R - d) / R) * scale.
lensart::Rgb throughLenses(const QImage &src, float s, float t, float aspect) {
  const struct {
    float x, y, radius, scale;
  } lenses[] = {{float(kLens1X), float(kLens1Y), 0.12f, 0.55f},
                {float(kLens2X), float(kLens2Y), 0.11f, 0.6f}};
  // Lens 2 acts on lens 1's result: walk the passes backwards.
  for (int i = 1; i >= 0; --i) {
    const auto &l = lenses[i];
    const float dx = s - l.x, dy = (t - l.y) * aspect;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < l.radius) {
      float f = 1 - ((l.radius - d) / l.radius) * l.scale;
      f *= f;
      s = l.x + (s - l.x) * f;
      t = l.y + (t - l.y) * f;
    }
  }
  return lensart::sample(src, s, t);
}

bool makeIcon(const QString &folder) {
  const int w = 256, h = 144;
  const QImage src = dotsPicture(w * 2, h * 2);
  QImage icon(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(icon.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = lensart::toQRgb(throughLenses(src, (x + 0.5f) / w, (y + 0.5f) / h, float(h) / w));
  }
  lensart::drawTitle(icon, QRectF(0, h * 0.5, w * 0.56, h * 0.2), "Bulger", 22, QColor(196, 202, 200));
  return resgen::savePng(icon, folder + "ti_bulger.png");
}

resgen::Register bulgePicture("Bulge.png", makePicture);
resgen::Register bulgeIcon("ti_bulger.png", makeIcon);

}  // namespace
