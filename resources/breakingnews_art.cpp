// The Breaking News pictures: "BreakingNews.png", an abstract newsroom (a wall
// of glowing screens over an anchor desk, lights in the haze), the foreground
// "BreakingNewsFG.png", a shaded globe in an orbit ring with a "LIVE" tag on a
// transparent ground, and the chooser icon "ti_breaking.png", a miniature of
// the theme's look.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "resgen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator (the pictures must be the same on every build).
struct Lcg {
  uint32_t s;
  double next() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  }
};

// Lattice value noise in three dimensions, smoothly interpolated.
double hash3(int x, int y, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(z) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / 16777215.0;
}

double valueNoise(double x, double y, double z) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)),
            zi = static_cast<int>(std::floor(z));
  auto fade = [](double t) { return t * t * (3 - 2 * t); };
  const double fx = fade(x - xi), fy = fade(y - yi), fz = fade(z - zi);
  auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  double c[2][2];
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      c[dz][dy] = lerp(hash3(xi, yi + dy, zi + dz), hash3(xi + 1, yi + dy, zi + dz), fx);
  return lerp(lerp(c[0][0], c[0][1], fy), lerp(c[1][0], c[1][1], fy), fz);
}

double fractalNoise(double x, double y, double z) {
  double sum = 0, amp = 0.55, freq = 1;
  for (int o = 0; o < 4; ++o) {
    sum += amp * valueNoise(x * freq, y * freq, z * freq);
    freq *= 2.1;
    amp *= 0.5;
  }
  return sum;
}

// --- the newsroom

void paintNewsroom(QPainter &p, double w, double h) {
  p.setRenderHint(QPainter::Antialiasing);
  // Deep navy haze, warmer towards the floor.
  QLinearGradient base(0, 0, 0, h);
  base.setColorAt(0.0, QColor(8, 14, 38));
  base.setColorAt(0.55, QColor(18, 32, 72));
  base.setColorAt(0.78, QColor(44, 22, 52));
  base.setColorAt(1.0, QColor(14, 8, 20));
  p.fillRect(QRectF(0, 0, w, h), base);

  // Studio light from above the screen wall.
  QRadialGradient halo(QPointF(w * 0.5, h * 0.32), w * 0.6);
  halo.setColorAt(0.0, QColor(70, 130, 220, 120));
  halo.setColorAt(1.0, QColor(70, 130, 220, 0));
  p.fillRect(QRectF(0, 0, w, h), halo);

  // The screen wall: a curved grid of panels, each a gradient with a few
  // bars and lines as if showing charts and maps.
  Lcg rng{20260417u};
  const int cols = 9, rows = 4;
  const double wallTop = h * 0.08, wallH = h * 0.5;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double u = (c + 0.5) / cols - 0.5;     // -0.5 ... 0.5
      const double bend = 1 - 0.22 * (4 * u * u);  // panels shrink towards the sides
      const double pw = w / cols * 0.9 * bend, ph = wallH / rows * 0.86 * bend;
      const double cx = w * 0.5 + u * w * 0.98 * (0.9 + 0.1 * bend);
      const double cy = wallTop + (r + 0.5) * wallH / rows + h * 0.05 * 4 * u * u;
      const QRectF panel(cx - pw / 2, cy - ph / 2, pw, ph);
      const double glow = 0.45 + 0.55 * rng.next();
      const bool red = rng.next() < 0.14;
      QLinearGradient g(panel.topLeft(), panel.bottomRight());
      if (red) {
        g.setColorAt(0, QColor(190, 30, 40, int(200 * glow)));
        g.setColorAt(1, QColor(90, 10, 30, int(200 * glow)));
      } else {
        g.setColorAt(0, QColor(40, 120, 200, int(190 * glow)));
        g.setColorAt(1, QColor(12, 40, 100, int(190 * glow)));
      }
      p.setPen(QPen(QColor(140, 200, 255, int(90 * glow)), 2));
      p.setBrush(g);
      p.drawRoundedRect(panel, 6, 6);
      // Panel content.
      p.setPen(Qt::NoPen);
      const int kind = static_cast<int>(rng.next() * 3);
      if (kind == 0) {
        const int n = 7;
        for (int i = 0; i < n; ++i) {
          const double bh = ph * (0.15 + 0.6 * rng.next());
          p.setBrush(QColor(200, 230, 255, int(110 * glow)));
          p.drawRect(
              QRectF(panel.x() + pw * (0.1 + 0.8 * i / n), panel.bottom() - ph * 0.1 - bh, pw * 0.07, bh));
        }
      } else if (kind == 1) {
        QPainterPath line;
        double y = panel.y() + ph * (0.3 + 0.4 * rng.next());
        line.moveTo(panel.x() + pw * 0.08, y);
        for (int i = 1; i <= 10; ++i) {
          y = std::clamp(y + ph * (rng.next() - 0.5) * 0.25, panel.y() + ph * 0.15,
                         panel.bottom() - ph * 0.15);
          line.lineTo(panel.x() + pw * (0.08 + 0.84 * i / 10), y);
        }
        p.setPen(QPen(QColor(230, 245, 255, int(160 * glow)), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        p.setPen(Qt::NoPen);
      } else {
        // A dotted map: a field of dots thinned by noise.
        p.setBrush(QColor(210, 235, 255, int(120 * glow)));
        for (double y = panel.y() + ph * 0.12; y < panel.bottom() - ph * 0.1; y += ph / 9)
          for (double x = panel.x() + pw * 0.08; x < panel.right() - pw * 0.06; x += pw / 16)
            if (fractalNoise(x * 0.02, y * 0.02, r * 3.7 + c) > 0.52) p.drawEllipse(QPointF(x, y), 2.2, 2.2);
      }
    }

  // Soft lights hanging in the haze (bokeh).
  for (int i = 0; i < 26; ++i) {
    const QPointF c(w * rng.next(), h * (0.05 + 0.65 * rng.next()));
    const double r = h * (0.015 + 0.05 * rng.next());
    const bool warm = rng.next() < 0.35;
    QRadialGradient b(c, r);
    const QColor col = warm ? QColor(255, 150, 110) : QColor(120, 190, 255);
    b.setColorAt(0, QColor(col.red(), col.green(), col.blue(), 70));
    b.setColorAt(0.7, QColor(col.red(), col.green(), col.blue(), 40));
    b.setColorAt(1, QColor(col.red(), col.green(), col.blue(), 0));
    p.setBrush(b);
    p.drawEllipse(c, r, r);
  }

  // Floor with perspective lines converging behind the desk.
  const double horizon = h * 0.66;
  QLinearGradient floor(0, horizon, 0, h);
  floor.setColorAt(0, QColor(30, 36, 70, 220));
  floor.setColorAt(1, QColor(6, 6, 14, 255));
  p.setBrush(floor);
  p.drawRect(QRectF(0, horizon, w, h - horizon));
  p.setPen(QPen(QColor(120, 170, 255, 40), 2));
  for (int i = -12; i <= 12; ++i)
    p.drawLine(QPointF(w * 0.5 + i * w * 0.02, horizon), QPointF(w * 0.5 + i * w * 0.16, h));
  for (int i = 1; i <= 6; ++i) {
    const double y = horizon + (h - horizon) * std::pow(i / 6.0, 1.8);
    p.drawLine(QPointF(0, y), QPointF(w, y));
  }

  // The anchor desk: a wide curved counter with a glowing red edge.
  QPainterPath desk;
  desk.moveTo(w * 0.18, h * 0.74);
  desk.cubicTo(w * 0.35, h * 0.70, w * 0.65, h * 0.70, w * 0.82, h * 0.74);
  desk.lineTo(w * 0.78, h * 0.93);
  desk.cubicTo(w * 0.62, h * 0.90, w * 0.38, h * 0.90, w * 0.22, h * 0.93);
  desk.closeSubpath();
  QLinearGradient deskFill(0, h * 0.70, 0, h * 0.93);
  deskFill.setColorAt(0, QColor(36, 44, 84));
  deskFill.setColorAt(1, QColor(10, 12, 26));
  p.setPen(Qt::NoPen);
  p.setBrush(deskFill);
  p.drawPath(desk);
  QPainterPath edge;
  edge.moveTo(w * 0.18, h * 0.74);
  edge.cubicTo(w * 0.35, h * 0.70, w * 0.65, h * 0.70, w * 0.82, h * 0.74);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 60, 70, 90), 14, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(edge);
  p.setPen(QPen(QColor(255, 120, 120, 230), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(edge);

  // A band of red light across the lower third, like a ticker's glow.
  QLinearGradient band(0, h * 0.955, 0, h);
  band.setColorAt(0, QColor(200, 20, 30, 0));
  band.setColorAt(0.5, QColor(200, 20, 30, 110));
  band.setColorAt(1, QColor(120, 10, 20, 160));
  p.setPen(Qt::NoPen);
  p.setBrush(band);
  p.drawRect(QRectF(0, h * 0.955, w, h * 0.045));
}

bool makeBackground(const QString &folder) {
  QImage image(1920, 1080, QImage::Format_RGB32);
  {
    QPainter p(&image);
    paintNewsroom(p, image.width(), image.height());
  }
  return resgen::savePng(image, folder + "BreakingNews.png");
}

// --- the globe

// A lit sphere with noise continents, drawn pixel by pixel into `image`
// (premultiplied ARGB) inside the circle of radius r around (cx, cy).
void shadeGlobe(QImage &image, double cx, double cy, double r) {
  const double lx = -0.45, ly = -0.55, lz = 0.70;  // light from the upper left, in front
  const double tilt = 0.38, spin = 1.1;
  const int y0 = std::max(0, int(cy - r)), y1 = std::min(image.height() - 1, int(cy + r) + 1);
  const int x0 = std::max(0, int(cx - r)), x1 = std::min(image.width() - 1, int(cx + r) + 1);
  for (int y = y0; y <= y1; ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = x0; x <= x1; ++x) {
      const double nx = (x + 0.5 - cx) / r, ny = (y + 0.5 - cy) / r;
      const double d2 = nx * nx + ny * ny;
      if (d2 >= 1) continue;
      const double nz = std::sqrt(1 - d2);
      // Edge antialiasing over about one pixel.
      const double edge = std::clamp((1 - std::sqrt(d2)) * r, 0.0, 1.0);
      // The point on the turned globe (tilted axis, then spun).
      const double y2 = ny * std::cos(tilt) - nz * std::sin(tilt);
      const double z2 = ny * std::sin(tilt) + nz * std::cos(tilt);
      const double x3 = nx * std::cos(spin) + z2 * std::sin(spin);
      const double z3 = -nx * std::sin(spin) + z2 * std::cos(spin);
      const double n = fractalNoise(x3 * 2.2 + 7, y2 * 2.2 + 3, z3 * 2.2 + 11);
      const double lat = std::fabs(y2);
      double rr, gg, bb;
      if (n > 0.53) {
        // Land: teal green to sand, ice near the poles.
        const double k = std::clamp((n - 0.53) * 5, 0.0, 1.0);
        rr = 40 + 120 * k;
        gg = 150 + 50 * k;
        bb = 120 - 30 * k;
        if (lat > 0.93) rr = gg = bb = 225;
      } else {
        const double depth = std::clamp((0.53 - n) * 4, 0.0, 1.0);
        rr = 20 - 10 * depth;
        gg = 110 - 50 * depth;
        bb = 205 - 60 * depth;
      }
      const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
      const double light = 0.25 + 0.85 * diffuse;
      // Specular glint on the sea.
      const double spec = n > 0.53 ? 0 : std::pow(std::max(0.0, diffuse), 40) * 120;
      // Blue atmosphere towards the rim.
      const double rim = std::pow(1 - nz, 3);
      const double R = std::clamp(rr * light + spec + 60 * rim, 0.0, 255.0);
      const double G = std::clamp(gg * light + spec + 140 * rim, 0.0, 255.0);
      const double B = std::clamp(bb * light + spec + 255 * rim, 0.0, 255.0);
      const double a = edge;
      line[x] = qRgba(int(R * a), int(G * a), int(B * a), int(255 * a));
    }
  }
}

void paintGlobe(QImage &image) {
  const double w = image.width(), h = image.height();
  const double cx = w * 0.5, cy = h * 0.5, r = h * 0.40;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // Back half of the orbit ring, behind the globe.
  const QRectF orbit(cx - w * 0.47, cy - h * 0.13, w * 0.94, h * 0.26);
  p.save();
  p.translate(cx, cy);
  p.rotate(-14);
  p.translate(-cx, -cy);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 70, 80, 200), h * 0.016));
  p.drawArc(orbit, 0, 180 * 16);
  p.restore();

  // Glow around the globe.
  QRadialGradient glow(QPointF(cx, cy), r * 1.22);
  glow.setColorAt(0.78, QColor(90, 170, 255, 120));
  glow.setColorAt(1.0, QColor(90, 170, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(cx, cy), r * 1.22, r * 1.22);
  p.end();

  shadeGlobe(image, cx, cy, r);

  p.begin(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Latitude and longitude lines, clipped to the disc.
  QPainterPath disc;
  disc.addEllipse(QPointF(cx, cy), r, r);
  p.setClipPath(disc);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(200, 235, 255, 70), 2));
  for (int i = -2; i <= 2; ++i) {
    const double phi = i * kPi / 7;
    const double yy = cy + r * std::sin(phi) * 0.94;
    const double rx = r * std::cos(phi);
    p.drawEllipse(QPointF(cx, yy), rx, rx * 0.18);
  }
  for (int i = 0; i < 6; ++i) {
    const double rx = r * std::fabs(std::cos(i * kPi / 6 + 0.3));
    p.drawEllipse(QPointF(cx, cy), rx, r);
  }
  p.setClipping(false);

  // Front half of the orbit ring with a bright dot on it.
  p.save();
  p.translate(cx, cy);
  p.rotate(-14);
  p.translate(-cx, -cy);
  p.setPen(QPen(QColor(255, 70, 80, 235), h * 0.016));
  p.drawArc(orbit, 180 * 16, 180 * 16);
  const double ang = 1.25 * kPi;
  const QPointF dot(orbit.center().x() + orbit.width() / 2 * std::cos(ang),
                    orbit.center().y() - orbit.height() / 2 * std::sin(ang));
  QRadialGradient spark(dot, h * 0.045);
  spark.setColorAt(0, QColor(255, 255, 255, 255));
  spark.setColorAt(0.3, QColor(255, 180, 180, 200));
  spark.setColorAt(1, QColor(255, 80, 80, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(spark);
  p.drawEllipse(dot, h * 0.045, h * 0.045);
  p.restore();

  // The "LIVE" tag at the lower right.
  const QRectF tag(w * 0.68, h * 0.80, w * 0.25, h * 0.12);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(214, 24, 36));
  p.drawRoundedRect(tag, h * 0.02, h * 0.02);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(tag.x() + tag.height() * 0.5, tag.center().y()), tag.height() * 0.16,
                tag.height() * 0.16);
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(static_cast<int>(tag.height() * 0.56));
  p.setFont(font);
  p.setPen(QColor(255, 255, 255));
  p.drawText(tag.adjusted(tag.height() * 0.8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "LIVE");
}

bool makeForeground(const QString &folder) {
  QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  paintGlobe(image);
  return resgen::savePng(image, folder + "BreakingNewsFG.png");
}

// --- the icon

bool makeIcon(const QString &folder) {
  const int w = 256, h = 144;
  QImage image(w, h, QImage::Format_RGB32);
  {
    // The newsroom painted small and scaled up reads as the blurred picture.
    QImage small(w / 3, h / 3, QImage::Format_RGB32);
    {
      QPainter sp(&small);
      paintNewsroom(sp, small.width(), small.height());
    }
    QImage globe(300, 225, QImage::Format_ARGB32_Premultiplied);
    globe.fill(Qt::transparent);
    paintGlobe(globe);

    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QRectF(0, 0, w, h), small);
    p.fillRect(QRectF(0, 0, w, h), QColor(8, 7, 6, 66));  // the dark veil
    p.drawImage(QRectF(w * 0.52, h * 0.14, w * 0.42, h * 0.56), globe);

    // Headline block and the waveform row below it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 238, 235, 235));
    p.drawRoundedRect(QRectF(w * 0.07, h * 0.13, w * 0.38, h * 0.085), 2, 2);
    p.setPen(QPen(QColor(196, 202, 200), 1.2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 30; ++i) {
      const double x = w * 0.09 + i * w * 0.34 / 29;
      const double a = 1.5 + 9 * std::fabs(std::sin(i * 1.3) * std::cos(i * 0.37));
      p.drawLine(QPointF(x, h * 0.52 - a), QPointF(x, h * 0.52 + a));
    }
    // Credit line under the globe and a caption plate at the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 218, 215, 200));
    p.drawRoundedRect(QRectF(w * 0.76, h * 0.74, w * 0.17, h * 0.03), 1, 1);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRect(QRectF(w * 0.28, h * 0.84, w * 0.44, h * 0.1));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(w * 0.33, h * 0.87, w * 0.34, h * 0.04), 1, 1);
  }
  return resgen::savePng(image, folder + "ti_breaking.png");
}

resgen::Register breakingNewsPicture("BreakingNews.png", makeBackground);
resgen::Register breakingNewsForeground("BreakingNewsFG.png", makeForeground);
resgen::Register breakingNewsIcon("ti_breaking.png", makeIcon);

}  // namespace
