#pragma once
// Test helpers for the filter tests: generated pictures and a reference
// texture sampler written from the definition of bilinear, clamp-to-edge
// sampling (double precision, independent of the filters' own sampler).
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "scene/filters/Filter.h"

namespace filtertest {

struct Colour4 {
  double r = 0, g = 0, b = 0, a = 0;
};

// A picture of noise with smooth gradients, premultiplied, in the chain's
// format; opaque or with varying alpha.
inline QImage makePicture(int w, int h, unsigned seed, bool opaque = false) {
  QImage img(w, h, scene::kFilterFormat);
  std::uint32_t state = seed * 2654435761u + 12345u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 24);
  };
  for (int y = 0; y < h; ++y) {
    std::uint8_t *row = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const int a = opaque ? 255 : std::clamp(40 + next() * 215 / 255, 0, 255);
      const int r = (x * 255 / std::max(1, w - 1) + next() / 4) % 256;
      const int g = (y * 255 / std::max(1, h - 1) + next() / 4) % 256;
      const int b = next();
      row[4 * x + 0] = static_cast<std::uint8_t>(r * a / 255);
      row[4 * x + 1] = static_cast<std::uint8_t>(g * a / 255);
      row[4 * x + 2] = static_cast<std::uint8_t>(b * a / 255);
      row[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return img;
}

inline Colour4 texel(const QImage &img, int i, int j) {
  i = std::clamp(i, 0, img.width() - 1);
  j = std::clamp(j, 0, img.height() - 1);
  const std::uint8_t *p = img.constScanLine(j) + 4 * i;
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

// Texel (i, j) has its centre at ((i + 0.5) / w, (j + 0.5) / h); the four
// nearest centres are blended by distance; outside, the edge texels count.
inline Colour4 refSample(const QImage &img, double s, double t) {
  const double x = s * img.width() - 0.5, y = t * img.height() - 0.5;
  const double x0 = std::floor(x), y0 = std::floor(y);
  const double fx = x - x0, fy = y - y0;
  const int i = static_cast<int>(x0), j = static_cast<int>(y0);
  const Colour4 a = texel(img, i, j), b = texel(img, i + 1, j), c = texel(img, i, j + 1),
                d = texel(img, i + 1, j + 1);
  auto mix = [&](double pa, double pb, double pc, double pd) {
    return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy;
  };
  return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

// An expected output picture: shade(s, t) at each pixel centre, stored with
// rounding, clamping to 0...1 and colour no larger than alpha.
inline QImage refRender(int w, int h, const std::function<Colour4(double s, double t)> &shade) {
  QImage out(w, h, scene::kFilterFormat);
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  for (int y = 0; y < h; ++y) {
    std::uint8_t *row = out.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const Colour4 c = shade((x + 0.5) / w, (y + 0.5) / h);
      const int a = byte(c.a);
      row[4 * x + 0] = static_cast<std::uint8_t>(std::min(byte(c.r), a));
      row[4 * x + 1] = static_cast<std::uint8_t>(std::min(byte(c.g), a));
      row[4 * x + 2] = static_cast<std::uint8_t>(std::min(byte(c.b), a));
      row[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

// Largest difference of any channel of any pixel (256 when sizes differ).
inline int maxDifference(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.format() != b.format()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const std::uint8_t *pa = a.constScanLine(y), *pb = b.constScanLine(y);
    for (int x = 0; x < 4 * a.width(); ++x) worst = std::max(worst, std::abs(pa[x] - pb[x]));
  }
  return worst;
}

}  // namespace filtertest
