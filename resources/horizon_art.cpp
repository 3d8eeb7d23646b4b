// "Horizon.png": the default picture of the Horizon theme, a warm evening sky
// over rolling hills with a low sun, and the theme's chooser icon
// "ti_horizon.png", a miniature of the theme's look (the picture softened
// under a light veil with the waveform band and the title lines).
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "resgen.h"

namespace {

// One ridge of hills across the width, its height a sum of slow waves.
QPainterPath hillPath(double w, double h, double base, double amplitude, double phase, double freq) {
  QPainterPath path;
  path.moveTo(0, h);
  const int steps = 240;
  for (int i = 0; i <= steps; ++i) {
    const double x = w * i / steps;
    const double u = x / w;
    const double y = base - amplitude * (0.55 * std::sin(u * freq * 6.2832 + phase) +
                                         0.30 * std::sin(u * freq * 2.3 * 6.2832 + phase * 1.7) +
                                         0.15 * std::sin(u * freq * 5.1 * 6.2832 + phase * 0.3));
    path.lineTo(x, y);
  }
  path.lineTo(w, h);
  path.closeSubpath();
  return path;
}

void paintLandscape(QPainter &p, double w, double h) {
  p.setRenderHint(QPainter::Antialiasing);
  // Sky: deep violet at the top through rose to a glowing amber horizon.
  QLinearGradient sky(0, 0, 0, h * 0.72);
  sky.setColorAt(0.0, QColor(46, 36, 92));
  sky.setColorAt(0.35, QColor(142, 68, 118));
  sky.setColorAt(0.65, QColor(236, 120, 92));
  sky.setColorAt(1.0, QColor(255, 196, 120));
  p.fillRect(QRectF(0, 0, w, h), sky);

  // The sun and its glow, sitting low behind the far hills.
  const QPointF sun(w * 0.62, h * 0.60);
  QRadialGradient glow(sun, h * 0.55);
  glow.setColorAt(0.0, QColor(255, 236, 170, 220));
  glow.setColorAt(0.25, QColor(255, 190, 120, 110));
  glow.setColorAt(1.0, QColor(255, 160, 100, 0));
  p.fillRect(QRectF(0, 0, w, h), glow);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 244, 206));
  p.drawEllipse(sun, h * 0.085, h * 0.085);

  // A few thin streaks of cloud lit from below.
  for (int i = 0; i < 5; ++i) {
    const double y = h * (0.18 + 0.08 * i);
    const double x = w * (0.08 + 0.17 * ((i * 7) % 5));
    QLinearGradient streak(x, y, x + w * 0.35, y);
    streak.setColorAt(0.0, QColor(255, 200, 170, 0));
    streak.setColorAt(0.5, QColor(255, 200, 170, 70 + 12 * i));
    streak.setColorAt(1.0, QColor(255, 200, 170, 0));
    p.setBrush(streak);
    p.drawRoundedRect(QRectF(x, y, w * 0.35, h * 0.012), h * 0.006, h * 0.006);
  }

  // Hills, far to near: hazy mauve to dark plum.
  const struct {
    double base, amplitude, phase, freq;
    QColor colour;
  } ridges[] = {
      {0.66, 0.05, 0.4, 1.3, QColor(170, 92, 112)},
      {0.73, 0.07, 2.1, 1.0, QColor(118, 58, 92)},
      {0.82, 0.08, 4.0, 0.8, QColor(72, 36, 70)},
      {0.92, 0.06, 1.2, 1.6, QColor(38, 22, 46)},
  };
  for (const auto &r : ridges) {
    p.setBrush(r.colour);
    p.drawPath(hillPath(w, h, h * r.base, h * r.amplitude, r.phase, r.freq));
  }
}

bool makeHorizon(const QString &folder) {
  QImage image(1920, 1080, QImage::Format_RGB32);
  {
    QPainter p(&image);
    paintLandscape(p, image.width(), image.height());
  }
  return resgen::savePng(image, folder + "Horizon.png");
}

bool makeIcon(const QString &folder) {
  const int w = 256, h = 144;
  QImage image(w, h, QImage::Format_RGB32);
  {
    // The picture painted small and scaled up again reads as blurred.
    QImage small(w / 4, h / 4, QImage::Format_RGB32);
    {
      QPainter sp(&small);
      paintLandscape(sp, small.width(), small.height());
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, w, h), small);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, w, h), QColor(255, 255, 255, 77));  // the white veil at 0.3

    // The waveform band: strokes of varying height about the centre line.
    p.setPen(QPen(QColor(0, 0, 0, 128), 1.2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 64; ++i) {
      const double x = (i + 0.5) * w / 64.0;
      const double env = std::sin(i / 63.0 * 3.14159);
      const double a = 2 + 22 * env * (0.5 + 0.5 * std::fabs(std::sin(i * 1.7) * std::cos(i * 0.43)));
      p.drawLine(QPointF(x, h / 2.0 - a), QPointF(x, h / 2.0 + a));
    }
    // Title lines above and below the band.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 200));
    p.drawRoundedRect(QRectF(w * 0.34, h * 0.16, w * 0.32, h * 0.07), 3, 3);
    p.drawRoundedRect(QRectF(w * 0.40, h * 0.26, w * 0.20, h * 0.04), 2, 2);
    p.drawRoundedRect(QRectF(w * 0.38, h * 0.74, w * 0.24, h * 0.035), 2, 2);
    p.drawRoundedRect(QRectF(w * 0.42, h * 0.81, w * 0.16, h * 0.035), 2, 2);
  }
  return resgen::savePng(image, folder + "ti_horizon.png");
}

resgen::Register horizonPicture("Horizon.png", makeHorizon);
resgen::Register horizonIcon("ti_horizon.png", makeIcon);

}  // namespace
