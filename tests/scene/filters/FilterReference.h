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
#include "scene/filters/MirrorKaleidoscopeFilter.h"
#include "scene/filters/WedgeKaleidoscopeFilter.h"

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

namespace filtertest::exact {

// The filters' per-pixel code as it was before the tables and the vector
// kernels: C library atan2, pow, sin and cos on every pixel, one thread. The
// fast filters are held to it within one step on nearly every pixel.

struct Mirror {
  float time, splits, skew, zoom, globRot, locRot, vignetteSize, vignetteCurve;
};

inline QImage mirror(const QImage &input, QSize size, const Mirror &u) {
  const QImage in = scene::toFilterFormat(input);
  const scene::Texture tex(in);
  QImage out(size, scene::kFilterFormat);
  const scene::PixelTarget target{out.bits(), out.bytesPerLine(), out.width(), out.height()};
  const float f = 3.14159f / u.splits;
  const float turn = u.time * u.locRot;
  scene::shadeRows(target, 0, size.height(), [&](float s, float t) {
    float ux = s * 2.0f - 1.0f;
    const float uy = t * 2.0f - 1.0f;
    ux /= 0.5625f;
    float th = std::atan2(uy, ux);
    th += u.globRot;
    const float r = std::pow(std::sqrt(ux * ux + uy * uy), 0.9f) * u.zoom;
    const float gth = std::fabs(scene::glslMod(th, f));
    const float sined = std::sin(th / f * 3.14159f);
    float fact = std::pow(std::fabs(sined), u.skew);
    if (sined < 0.0f) fact = -fact;
    const float angle = gth * fact + turn;
    const float posx = scene::glslMod(std::cos(angle) * r * 0.5f + 0.5f, 1.0f);
    const float posy = scene::glslMod(std::sin(angle) * r * 0.5f + 0.5f, 1.0f);
    scene::Rgba colour = tex.sample(posx, posy);
    float cx = s - 0.5f;
    const float cy = t - 0.5f;
    cx /= 0.5625f;
    const float base = 1.0f - std::sqrt(cx * cx + cy * cy) * u.vignetteSize;
    const float v = base >= 0.0f ? std::pow(base, u.vignetteCurve) : 0.0f;
    colour.r *= v;
    colour.g *= v;
    colour.b *= v;
    colour.a *= v;
    return colour;
  });
  return out;
}

struct Wedge {
  float sides, skew, outZoom, intOffsX, intOffsY, intZoomX, intZoomY, time;
};

inline QImage wedge(const QImage &input, QSize size, const Wedge &u) {
  const QImage in = scene::toFilterFormat(input);
  const scene::Texture tex(in);
  QImage out(size, scene::kFilterFormat);
  const scene::PixelTarget target{out.bits(), out.bytesPerLine(), out.width(), out.height()};
  const float wedgeAngle = 2.0f * 3.1416f / u.sides;
  const float halfWedge = wedgeAngle / 2.0f;
  scene::shadeRows(target, 0, size.height(), [&](float s, float t) {
    const float px = s - 0.5f, py = t - 0.5f;
    const float ax = px * u.outZoom, ay = (py * 0.5625f) * u.outZoom;
    const float r = std::sqrt(ax * ax + ay * ay);
    float a = std::atan2(py * u.skew, px * 1.778f) + u.time;
    a = std::fabs(scene::glslMod(a, wedgeAngle) - halfWedge);
    const float qx = r * std::cos(a * u.intOffsX) * u.intZoomX;
    const float qy = r * std::sin(a * u.intOffsY) * u.intZoomY;
    return tex.sample(qx + 0.5f, qy + 0.5f);
  });
  return out;
}

struct Bulge {
  float cx, cy, radius, scale;
};

inline QImage bulge(const QImage &input, QSize size, const Bulge &u) {
  const QImage in = scene::toFilterFormat(input);
  const scene::Texture tex(in);
  QImage out(size, scene::kFilterFormat);
  const scene::PixelTarget target{out.bits(), out.bytesPerLine(), out.width(), out.height()};
  const float aspect = static_cast<float>(tex.height()) / static_cast<float>(tex.width());
  scene::shadeRows(target, 0, size.height(), [&](float s, float t) {
    const float qy = (t - u.cy) * aspect + u.cy;
    const float dx = s - u.cx, dy = qy - u.cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < u.radius) {
      float f = 1.0f - ((u.radius - d) / u.radius) * u.scale;
      f = f * f;
      return tex.sample((s - u.cx) * f + u.cx, (t - u.cy) * f + u.cy);
    }
    return tex.sample(s, t);
  });
  return out;
}

// The share of pixels (0...1) whose four channels all lie within `steps` of
// the other picture's; 0 when the sizes or formats differ.
inline double shareWithin(const QImage &a, const QImage &b, int steps = 1) {
  if (a.size() != b.size() || a.format() != b.format() || a.isNull()) return 0.0;
  long long close = 0;
  for (int y = 0; y < a.height(); ++y) {
    const std::uint8_t *pa = a.constScanLine(y), *pb = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x) {
      bool near = true;
      for (int c = 0; c < 4; ++c) near = near && std::abs(pa[4 * x + c] - pb[4 * x + c]) <= steps;
      close += near ? 1 : 0;
    }
  }
  return static_cast<double>(close) / (static_cast<double>(a.width()) * a.height());
}

// Every setting of a kaleidoscope filter from one row of values.
inline void setAll(scene::MirrorKaleidoscopeFilter &filter, const Mirror &u) {
  using scene::MirrorSetting;
  filter.set(MirrorSetting::kTime, u.time);
  filter.set(MirrorSetting::kSplits, u.splits);
  filter.set(MirrorSetting::kSkew, u.skew);
  filter.set(MirrorSetting::kZoom, u.zoom);
  filter.set(MirrorSetting::kGlobRotSpeed, u.globRot);
  filter.set(MirrorSetting::kLocRotSpeed, u.locRot);
  filter.set(MirrorSetting::kVignetteSize, u.vignetteSize);
  filter.set(MirrorSetting::kVignetteCurve, u.vignetteCurve);
}

inline void setAll(scene::WedgeKaleidoscopeFilter &filter, const Wedge &u) {
  using scene::WedgeSetting;
  filter.set(WedgeSetting::kSides, u.sides);
  filter.set(WedgeSetting::kSkew, u.skew);
  filter.set(WedgeSetting::kOutZoom, u.outZoom);
  filter.set(WedgeSetting::kIntOffsX, u.intOffsX);
  filter.set(WedgeSetting::kIntOffsY, u.intOffsY);
  filter.set(WedgeSetting::kIntZoomX, u.intZoomX);
  filter.set(WedgeSetting::kIntZoomY, u.intZoomY);
  filter.set(WedgeSetting::kTime, u.time);
}

}  // namespace filtertest::exact
