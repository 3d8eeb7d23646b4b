// "kaleidoscope_real.png": the default picture of the Kaleidoscope theme,
// pastel stained glass (irregular panes with bevelled edges and dark leading)
// whose colours drift across the picture, so the mirrored sectors of the
// kaleidoscope fill with jewel-like shards. And the theme's chooser icon
// "ti_kaleidoscope.png": the picture through the rotating mirrors,
// faded by the vignette into the lavender background, with the title.
#include <QImage>
#include <cmath>

#include "lens_art.h"
#include "resgen.h"

namespace {

using lensart::Rgb;

Rgb glassAt(float x, float y, float w, float h, float cell) {
  // Jittered-grid Voronoi: the nearest and second-nearest pane centres.
  const int ci = static_cast<int>(std::floor(x / cell)), cj = static_cast<int>(std::floor(y / cell));
  float d1 = 1e9f, d2 = 1e9f;
  int bi = 0, bj = 0;
  for (int j = cj - 1; j <= cj + 1; ++j)
    for (int i = ci - 1; i <= ci + 1; ++i) {
      const float fx = (i + 0.15f + 0.7f * lensart::hash(i, j, 1)) * cell;
      const float fy = (j + 0.15f + 0.7f * lensart::hash(i, j, 2)) * cell;
      const float d = std::hypot(x - fx, y - fy);
      if (d < d1) {
        d2 = d1;
        d1 = d;
        bi = i, bj = j;
      } else if (d < d2) {
        d2 = d;
      }
    }
  const float u = x / w, v = y / h;
  // Pastel hues that drift across the picture, each pane a little off.
  static const float hues[] = {0.93f, 0.80f, 0.57f, 0.45f, 0.08f, 0.14f, 0.70f};
  const int pick = static_cast<int>(lensart::hash(bi, bj, 3) * 7) % 7;
  const float hue =
      hues[pick] + 0.06f * std::sin(u * 5.0f + v * 3.0f) + 0.03f * (lensart::hash(bi, bj, 4) - 0.5f);
  const float sat = 0.30f + 0.30f * lensart::hash(bi, bj, 5);
  // Lighter towards the pane's centre: light through the glass.
  const float glow = std::exp(-d1 / (cell * 0.55f));
  Rgb c = lensart::fromHsv(hue, sat, 0.80f + 0.18f * glow);
  c = lensart::mix(c, {1, 1, 1}, 0.18f * glow * glow);
  // Bevel and leading along the pane edges.
  const float edge = d2 - d1;
  const float k = cell / 64.0f;
  if (edge < 3.2f * k) return lensart::mix(Rgb{0.30f, 0.20f, 0.34f}, c, edge / (3.2f * k) * 0.35f);
  if (edge < 9.0f * k) c = lensart::mix(c, {1, 1, 1}, 0.22f * (1 - (edge - 3.2f * k) / (5.8f * k)));
  // A faint ripple in the glass.
  const float ripple = std::sin((x * 0.9f + y * 0.4f) / (6.0f * k) + lensart::hash(bi, bj, 6) * 6.2832f);
  c = {c.r * (1 + 0.025f * ripple), c.g * (1 + 0.025f * ripple), c.b * (1 + 0.025f * ripple)};
  return c;
}

QImage glassPicture(int w, int h) {
  const float cell = 112.0f * w / 1920.0f;
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = lensart::toQRgb(glassAt(x + 0.5f, y + 0.5f, float(w), float(h), cell));
  }
  return image;
}

bool makePicture(const QString &folder) {
  return resgen::savePng(glassPicture(1920, 1080), folder + "kaleidoscope_real.png");
}

// The theme's mirror mapping and vignette at its default settings, over the
// default background colour.
Rgb throughMirrors(const QImage &src, float s, float t) {
  const float splits = 6, skew = 0.073571f, zoom = 1.329043f, globRot = 0.3f, turn = 0.9f;
  const float vSize = 2.5f - 1.381188f, vCurve = 0.874422f;
  const float ux = (s * 2 - 1) / 0.5625f, uy = t * 2 - 1;
  const float th = std::atan2(uy, ux) + globRot;
  const float r = std::pow(std::hypot(ux, uy), 0.9f) * zoom;
  const float f = 3.14159f / splits;
  const float g = std::fabs(th - f * std::floor(th / f));
  const float sined = std::sin(th / f * 3.14159f);
  float fact = std::pow(std::fabs(sined), skew);
  if (sined < 0) fact = -fact;
  const float a = g * fact + turn;
  float px = std::cos(a) * r * 0.5f + 0.5f, py = std::sin(a) * r * 0.5f + 0.5f;
  px -= std::floor(px);
  py -= std::floor(py);
  const Rgb colour = lensart::sample(src, px, py);
  const float cx = (s - 0.5f) / 0.5625f, cy = t - 0.5f;
  const float base = 1 - std::hypot(cx, cy) * vSize;
  const float vig = base > 0 ? std::pow(base, vCurve) : 0.0f;
  return lensart::mix(Rgb{0.898572f, 0.704865f, 0.971212f}, colour, vig);
}

bool makeIcon(const QString &folder) {
  const int w = 256, h = 144;
  const QImage src = glassPicture(w * 2, h * 2);
  QImage icon(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(icon.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = lensart::toQRgb(throughMirrors(src, (x + 0.5f) / w, (y + 0.5f) / h));
  }
  lensart::drawTitle(icon, QRectF(0, h * 0.30, w, h * 0.2), "Kaleidoscope", 22, QColor(86, 66, 87));
  return resgen::savePng(icon, folder + "ti_kaleidoscope.png");
}

resgen::Register glassPictureEntry("kaleidoscope_real.png", makePicture);
resgen::Register glassIconEntry("ti_kaleidoscope.png", makeIcon);

}  // namespace
