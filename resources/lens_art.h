#pragma once
// Small helpers of the lens and kaleidoscope artwork: smooth noise, colours
// from hue, and a bilinear, clamped reader of a picture, so the chooser icons
// can show a miniature of the theme's own mapping.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lensart {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb mix(const Rgb &a, const Rgb &b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline QRgb toQRgb(const Rgb &c) {
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return qRgb(byte(c.r), byte(c.g), byte(c.b));
}

inline Rgb fromHsv(float h, float s, float v) {
  const QColor c = QColor::fromHsvF(h - std::floor(h), std::clamp(s, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
  return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF())};
}

// A repeatable pseudo-random value in [0, 1) for integer coordinates.
inline float hash(int x, int y, int seed = 0) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / 16777216.0f;
}

// Bilinear sample of an RGB32 picture at (s, t) in 0...1, clamped to its edges.
inline Rgb sample(const QImage &img, float s, float t) {
  const int w = img.width(), h = img.height();
  const float x = std::clamp(s * w - 0.5f, 0.0f, w - 1.0f), y = std::clamp(t * h - 0.5f, 0.0f, h - 1.0f);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const float fx = x - x0, fy = y - y0;
  auto px = [&](int i, int j) {
    const QRgb c = reinterpret_cast<const QRgb *>(img.constScanLine(j))[i];
    return Rgb{qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f};
  };
  return mix(mix(px(x0, y0), px(x1, y0), fx), mix(px(x0, y1), px(x1, y1), fx), fy);
}

// A line of text centred in a box, with a soft shadow, for the icons.
inline void drawTitle(QImage &icon, const QRectF &box, const QString &text, double pixelSize,
                      const QColor &colour, bool bold = true) {
  QPainter p(&icon);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f("DejaVu Sans");
  f.setPixelSize(static_cast<int>(std::lround(pixelSize)));
  f.setBold(bold);
  p.setFont(f);
  p.setPen(QColor(0, 0, 0, 110));
  p.drawText(box.translated(1, 1), Qt::AlignCenter, text);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace lensart
